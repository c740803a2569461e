// Bytes the terminal presenter writes: a first paint of 80x25, typing into a field, one cell
// changed elsewhere; and the time a present takes when nothing changed (the cost of every pass
// of a key-waiting loop). Run by hand: build/bench_terminal_output
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/presenter.h"

namespace {

using pc::kRowBytes;

// One screen and what the presenter remembers of it. Cells, frame and shown state live together,
// so each Present is measured against the one before it, and a new Bench starts again from a first
// paint.
struct Bench {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(pc::kMaxRows * kRowBytes);
  std::unique_ptr<pc::term::ShownState> shown = std::make_unique<pc::term::ShownState>();
  pc::term::Frame frame{};
  std::string out;

  Bench() {
    Fill(' ', 0x07);
    // The frame points into the vector's own storage, so `cells` must not be resized after this.
    frame.cells = cells.data();
    frame.rows = 25;
    frame.viewColumns = 80;
    frame.viewRows = 25;
    frame.cursorStart = 6;
    frame.cursorEnd = 7;
  }
  void Fill(std::uint8_t ch, std::uint8_t attr) {
    // A cell is two bytes, character then attribute, hence the step of 2. The whole buffer is
    // filled, past the 25 rows the frame shows.
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ch, cells[i + 1] = attr;
  }
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    // Nothing checks the range: column and row must lie within the buffer.
    cells[static_cast<std::size_t>(row * kRowBytes + column * 2)] = ch;
    cells[static_cast<std::size_t>(row * kRowBytes + column * 2 + 1)] = attr;
  }
  void Text(int column, int row, const char* text, std::uint8_t attr) {
    for (int i = 0; text[i]; ++i) Put(column + i, row, static_cast<std::uint8_t>(text[i]), attr);
  }
  std::size_t Present() {
    // Cleared first, so the size returned is that of this present alone.
    out.clear();
    pc::term::Present(frame, *shown, out);
    return out.size();
  }
};

// A configurator-like screen: blue background, a double box, a preview in many colours.
void BusyScreen(Bench& b) {
  b.Fill(' ', 0x1F);
  // Columns 1 to 78 and rows 1 to 23 only; the four corners are put separately below.
  for (int c = 1; c < 79; ++c) b.Put(c, 0, 0xCD, 0x1E), b.Put(c, 24, 0xCD, 0x1E);
  for (int r = 1; r < 24; ++r) b.Put(0, r, 0xBA, 0x1E), b.Put(79, r, 0xBA, 0x1E);
  b.Put(0, 0, 0xC9, 0x1E), b.Put(79, 0, 0xBB, 0x1E), b.Put(0, 24, 0xC8, 0x1E);
  b.Put(79, 24, 0xBC, 0x1E);
  const std::uint8_t colours[] = {0x0F, 0x0E, 0x0C, 0x0B, 0x0A, 0x09, 0x07, 0x0D, 0x03};
  for (int r = 3; r < 21; ++r) {
    // Row 3 starts at colour index 3, row 4 at index 4, so neighbouring words differ in colour
    // both across and down. The last word covers columns 68 to 73, clear of the border at 79.
    for (int k = 0; k < 9; ++k) b.Text(4 + k * 8, r, "Caller", colours[(r + k) % 9]);
  }
}

}  // namespace

int main() {
  {
    Bench b;
    std::printf("first paint, blank 80x25:               %6zu bytes\n", b.Present());
  }
  {
    Bench b;
    BusyScreen(b);
    std::printf("first paint, busy 80x25 (boxes, 9 cols): %6zu bytes\n", b.Present());
  }
  {
    Bench b;
    BusyScreen(b);
    for (int c = 30; c < 36; ++c) b.Put(c, 22, ' ', 0x70);
    b.frame.cursorColumn0 = 30, b.frame.cursorRow0 = 22;
    // The empty field is presented uncounted, so that the next figure holds only the digit and the
    // cursor's step.
    b.Present();
    b.Put(30, 22, '1', 0x70);
    b.frame.cursorColumn0 = 31;
    std::printf("first digit typed into a field:          %6zu bytes\n", b.Present());
    b.Put(31, 22, '5', 0x70);
    b.frame.cursorColumn0 = 32;
    std::printf("next digit typed:                        %6zu bytes\n", b.Present());
    b.Put(70, 12, '#', 0x4E);
    std::printf("one cell elsewhere, cursor stays:        %6zu bytes\n", b.Present());
    b.Put(10, 3, '*', 0x5A);
    b.frame.cursorColumn0 = 11, b.frame.cursorRow0 = 3;
    std::printf("one cell elsewhere, cursor follows:      %6zu bytes\n", b.Present());
    std::printf("nothing changed:                         %6zu bytes\n", b.Present());

    constexpr int kRounds = 200000;
    auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    // Neither cells nor frame change in this loop. The total printed below is the sum over all
    // rounds, not the bytes of one present.
    for (int i = 0; i < kRounds; ++i) total += b.Present();
    double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kRounds;
    std::printf("present with nothing changed:            %6.0f ns (%zu bytes)\n", ns, total);

    start = std::chrono::steady_clock::now();
    constexpr int kPaints = 20000;
    for (int i = 0; i < kPaints; ++i) {
      // Without this the rounds would only repeat the nothing-changed case above. Its own cost is
      // part of the time measured.
      pc::term::ForgetShown(*b.shown);
      total += b.Present();
    }
    ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kPaints;
    std::printf("full paint of the busy screen:           %6.0f ns\n", ns);
  }
  return 0;
}

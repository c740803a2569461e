// Video detection and direct screen output: texts, attributes, centred lines, cleared areas and
// boxes written into the screen's cells, each cell behind the retrace wait where needed.
#include "toolkit/video.h"

#include <cstdint>

#include "platform/pc.h"

// Until start-up finds the screen, output goes to the colour screen.
FarAddress ScreenBase = pc::VideoMemory(0xB800);
FarAddress OutputTarget = ScreenBase;
std::uint8_t SnowCheck = 0;
std::uint8_t ColourScreen = 1;

namespace {

constexpr std::uint16_t kMonoSegment = 0xB000;
constexpr std::uint16_t kColourSegment = 0xB800;
constexpr std::uint16_t kCgaStatusPort = 0x3DA;
constexpr std::uint8_t kDisplayInactive = 0x01;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::size_t kMaxLine = 80;

struct VideoState {
  // The segment the screen was found at; the far address alone cannot tell them apart here.
  std::uint16_t screenSegment = kColourSegment;
};
VideoState video;

// The settings as at program start, before DetectVideo.
void ResetVideo() {
  video = VideoState{};
  ScreenBase = pc::VideoMemory(kColourSegment);
  OutputTarget = ScreenBase;
  SnowCheck = 0;
  ColourScreen = 1;
}
const bool registered = (pc::RegisterStateReset(&ResetVideo), true);

std::string_view Cut(std::string_view text, std::size_t n = kMaxLine) {
  return text.size() > n ? text.substr(0, n) : text;
}

// The part of a run of cells that lies inside its cell array. Only the video memory's extent is
// known; for any other target the run is trusted from its first cell on. A start in column 0 lies
// before its row, so that cell is dropped too.
struct Run {
  std::uint8_t* first;  // the run's first cell that is kept
  std::size_t skip;     // cells of the run dropped before it
  std::size_t count;    // cells kept
};

Run ClipRun(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
            std::size_t length) {
  long start = (static_cast<long>(row) - 1) * width + (static_cast<long>(column) - 1);
  long low = 0;                                   // first cell index allowed
  long high = static_cast<long>(length) + start;  // one past the last cell index allowed
  auto t = reinterpret_cast<std::uintptr_t>(target);
  auto v = reinterpret_cast<std::uintptr_t>(pc::VideoMemory(video.screenSegment));
  std::size_t bytes = pc::VideoMemoryBytes();
  if (t >= v && t < v + bytes) {
    long before = static_cast<long>(t - v);
    low = -(before / 2);
    long cells = static_cast<long>(bytes - (t - v)) / 2;
    if (cells < high) high = cells;
  }
  long first = start;
  if (column == 0) ++first;
  if (first < low) first = low;
  Run run{target, 0, 0};
  if (first >= high) return run;
  run.skip = static_cast<std::size_t>(first - start);
  run.count = static_cast<std::size_t>(high - first);
  if (run.skip >= length) {
    run.count = 0;
    return run;
  }
  if (run.skip + run.count > length) run.count = length - run.skip;
  run.first = reinterpret_cast<std::uint8_t*>(t + static_cast<std::uintptr_t>(first * 2));
  return run;
}

}  // namespace

void WaitForRetrace() {
  pc::DisableInterrupts();
  std::uint8_t status;
  for (;;) {
    status = pc::ReadPort(kCgaStatusPort);
    if (status & kVerticalRetrace) return;
    // A horizontal retrace already under way is let pass, so the access falls at the start of
    // a fresh one.
    if (!(status & kDisplayInactive)) break;
  }
  do {
    status = pc::ReadPort(kCgaStatusPort);
  } while (!(status & kDisplayInactive));
}

bool HasEgaOrBetter() {
  if (pc::VideoStateSizeQuery() == 0x1C) return true;
  if (pc::VideoAddressingQuery() == 0x12) return true;
  return pc::EgaInformationQuery() != 0xFFFF;
}

void DetectVideo() {
  if (pc::GetVideoMode() == 7) {
    video.screenSegment = kMonoSegment;
    SnowCheck = 0;
    ColourScreen = 0;
  } else {
    video.screenSegment = kColourSegment;
    SnowCheck = HasEgaOrBetter() ? 0 : 1;
    ColourScreen = 1;
  }
  ScreenBase = pc::VideoMemory(video.screenSegment);
  OutputTarget = ScreenBase;
}

void PutText(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
             std::uint8_t attribute, std::string_view text) {
  Run run = ClipRun(target, width, column, row, text.size());
  std::uint8_t* cell = run.first;
  for (std::size_t i = 0; i < run.count; ++i, cell += 2) {
    auto ch = static_cast<std::uint8_t>(text[run.skip + i]);
    GuardedCellAccess(SnowCheck & 1, [&] {
      cell[0] = ch;
      cell[1] = attribute;
    });
  }
}

void PutChars(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
              std::string_view text) {
  Run run = ClipRun(target, width, column, row, text.size());
  std::uint8_t* cell = run.first;
  for (std::size_t i = 0; i < run.count; ++i, cell += 2) {
    auto ch = static_cast<std::uint8_t>(text[run.skip + i]);
    GuardedCellAccess(SnowCheck & 1, [&] { cell[0] = ch; });
  }
}

void PutAttrs(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
              std::uint8_t attribute, std::uint16_t count) {
  Run run = ClipRun(target, width, column, row, count);
  std::uint8_t* cell = run.first;
  for (std::size_t i = 0; i < run.count; ++i, cell += 2) {
    GuardedCellAccess(SnowCheck == 1, [&] { cell[1] = attribute; });
  }
}

std::uint8_t MakeAttr(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>(foreground | (background << 4));
}

void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text) {
  PutText(OutputTarget, 80, column, row, attribute, Cut(text));
}

void WriteText(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
               std::uint8_t background, std::string_view text) {
  WriteAt(column, row, MakeAttr(foreground, background), Cut(text));
}

void WriteCentred(std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
                  std::string_view text) {
  text = Cut(text);
  // A full 80-character line lands on column 0, before the row: its first character is dropped.
  auto column = static_cast<std::uint8_t>(40 - static_cast<int>(text.size() / 2));
  WriteAt(column, row, MakeAttr(foreground, background), text);
}

Text<80> RepeatChar(std::uint8_t count, char character) {
  Text<80> run;
  if (count > 80) count = 1;
  for (std::uint8_t i = 0; i < count; ++i) run.Append(character);
  return run;
}

namespace {
std::uint8_t Low8(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
}  // namespace

void ClearArea(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t foreground, std::int16_t background) {
  if (x2 > 80) x2 = 80;
  std::uint8_t attribute = MakeAttr(Low8(foreground), Low8(background));
  Text<80> blanks = RepeatChar(Low8(x2 - x1 + 1), ' ');
  for (int row = y1; row <= y2; ++row) WriteAt(Low8(x1), Low8(row), attribute, blanks);
}

void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t foreground, std::int16_t background, std::int16_t style) {
  struct Frame {
    char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  static constexpr Frame kFrames[] = {
      {' ', ' ', ' ', ' ', ' ', ' '},
      {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},
      {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},
      {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},
      {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},
  };
  Frame f;
  if (style >= 0 && style <= 4) {
    f = kFrames[style];
  } else {
    char c = static_cast<char>(Low8(style));
    f = {c, c, c, c, c, c};
  }
  std::uint8_t attribute = MakeAttr(Low8(foreground), Low8(background));
  auto one = [](const char& c) { return std::string_view(&c, 1); };
  Text<80> line = RepeatChar(Low8(x2 - x1 - 1), f.horizontal);
  std::uint8_t left = Low8(x1), right = Low8(x2), inner = Low8(x1 + 1);
  WriteAt(left, Low8(y1), attribute, one(f.topLeft));
  WriteAt(inner, Low8(y1), attribute, line);
  WriteAt(right, Low8(y1), attribute, one(f.topRight));
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    WriteAt(left, Low8(row), attribute, one(f.vertical));
    WriteAt(right, Low8(row), attribute, one(f.vertical));
  }
  WriteAt(left, Low8(y2), attribute, one(f.bottomLeft));
  WriteAt(inner, Low8(y2), attribute, line);
  WriteAt(right, Low8(y2), attribute, one(f.bottomRight));
}

void DrawFilledBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::int16_t foreground, std::int16_t background, std::int16_t style) {
  DrawBox(x1, y1, x2, y2, foreground, background, style);
  ClearArea(static_cast<std::int16_t>(x1 + 1), static_cast<std::int16_t>(y1 + 1),
            static_cast<std::int16_t>(x2 - 1), static_cast<std::int16_t>(y2 - 1), foreground,
            background);
}

String CentreText(std::string_view text, std::uint8_t width, char fill) {
  text = Cut(text, 255);
  String result;
  if (text.size() <= width) {
    std::size_t left = (width - text.size()) / 2;
    for (std::size_t i = 0; i < left; ++i) result.Append(fill);
    result.Append(text);
    while (result.size() < width) result.Append(fill);
  } else {
    result.Assign(text.substr((text.size() - width) / 2, width));
  }
  return result;
}

Text<11> LongToText(std::int32_t value) {
  Text<11> text;
  text = DecimalText(value);  // at most 11 characters for 32 bits
  return text;
}

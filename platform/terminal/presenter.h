// Shows the text screen's cells on an ANSI terminal: the bytes that bring what the terminal
// shows up to date with the cells (in the terminal's character set), the BIOS cursor and its
// shape, and nothing more. Pure: the bytes are appended to a buffer; the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "platform/real/screen_view.h"

namespace pc::term {

// What the terminal shows, as far as the presenter knows. A fresh one (or one after
// ForgetShown) knows nothing, and the next present paints everything.
struct ShownState {
  bool known = false;  // cells below hold what the terminal shows
  std::uint8_t cells[kMaxRows * kRowBytes];
  int cursorColumn = -1, cursorRow = -1;  // terminal cursor, from 0; -1 unknown
  int attr = -1;                          // attribute the current SGR stands for; -1 unknown
  int visible = -1;                       // cursor shown (1) or hidden (0); -1 unknown
  int shape = -1;                         // DECSCUSR style sent last; -1 unknown
  int top = 0;                            // the screen row shown on the terminal's first row
};

// The screen to show, the terminal's size (the view's), and how the terminal takes glyphs and
// cursor shapes.
struct Frame : real::ScreenView {
  bool cursorStyles = true;         // the terminal takes DECSCUSR (the Linux console does not)
  Charset charset = Charset::Utf8;  // how the terminal takes the glyphs
};

void ForgetShown(ShownState& shown);

// Appends the bytes that make the terminal show the frame and updates shown. Appends nothing
// when the terminal already shows it. Never writes past the terminal's last column or row, so
// the terminal neither wraps nor scrolls.
void Present(const Frame& frame, ShownState& shown, std::string& out);

// DECSCUSR style for a raw BIOS cursor type: 2 block for tall shapes, 4 underline for the low
// ones; 0 when bit 5 of the start line hides the cursor.
int CursorStyle(std::uint8_t start, std::uint8_t end);

// In place of the screen, while the terminal is too small for it: the terminal cleared and the
// one line of text (plain ASCII) at its top, in the terminal's colours. The next Present paints
// everything.
void AppendNotice(std::string_view text, ShownState& shown, std::string& out);

// The bytes for the end of the program, after the last Present: colours back to the
// terminal's, cursor to column 1 of the prompt's row (scrolling once at the bottom), cursor
// shown in the terminal's own shape.
void AppendLeave(const Frame& frame, ShownState& shown, std::string& out);

// The DEC private modes the machine sets (CSI ? n h on, CSI ? n l off).
enum DecMode : int {
  kDecCursorVisible = 25,
  kDecMouseButtons = 1000,    // report presses and releases
  kDecMouseAnyMotion = 1003,  // and every movement, button held or not
  kDecMouseSgr = 1006,        // in the SGR form, which has no limit of 223 columns
};
// Mouse reporting, switched on in this order and off in the reverse one.
constexpr DecMode kMouseModes[] = {kDecMouseButtons, kDecMouseAnyMotion, kDecMouseSgr};

void AppendDecMode(std::string& out, DecMode mode, bool on);
void AppendMouseReporting(std::string& out, bool on);
// What any way out must send: colours reset, cursor shown (in the terminal's default shape).
void AppendRestoreLook(std::string& out);
constexpr const char kDefaultCursorStyle[] = "\x1b[0 q";

}  // namespace pc::term

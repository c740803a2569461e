// How the end of a program leaves the terminal or the console window: below the notice of a
// screen too small, below what the program showed, or, without a screen, with its log ended;
// and the row the shell's prompt comes back on. Pure, the same for both real machines.
#pragma once

#include "platform/real/screen_view.h"

namespace pc::real {

enum class Leaving : std::uint8_t {
  BelowTheNotice,  // the notice stays; the prompt comes back below it
  BelowTheScreen,  // the last screen shown, the prompt below what it holds
  EndingTheLog,    // no screen: the log's last line ended and written out
};
Leaving HowToLeave(bool screenShown, bool tooSmall);

// Where the cursor goes for the prompt: a row of the view (from 0) and whether one line feed
// there scrolls the view to make room below its last row.
struct PromptPlace {
  int row;
  bool scroll;
  bool operator==(const PromptPlace&) const = default;
};
// The place for a row that may lie below a view of viewRows rows: that row, or else the last
// one, scrolled by one line.
PromptPlace PlaceBelow(int row, int viewRows);
// Below what the view shows of the screen, whose first row shows screen row `top`.
PromptPlace PromptPlaceFor(const ScreenView& view, int top);

}  // namespace pc::real

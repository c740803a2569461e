// The gate of a screen too small for what the program needs: while the terminal or the console
// window is smaller than the size the program declared, a one-line notice stands in for its
// screen and the program sees no key and no mouse. Pure, the same for both real machines; each
// shows the notice its way.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/pc.h"
#include "platform/real/key_queue.h"

namespace pc::real {

struct SizeGate {
  int needColumns = 0, needRows = 0;  // the size the program declared it needs
  SizeNotice notice = nullptr;        // its notice; none: any size will do
  bool tooSmall = false;
  int noticeColumns = -1, noticeRows = -1;  // the size the notice on the view is for; -1 none
};

// RequireTerminalSize: what the program needs, and the notice for a view smaller than that.
void RequireSize(SizeGate& gate, int columns, int rows, SizeNotice notice);

// A program that declared its size shows a laid-out screen; one that did not, console output
// (which a view with fewer rows shows as a terminal scrolls).
inline bool LaidOut(const SizeGate& gate) { return gate.notice != nullptr; }

enum class Fit : std::uint8_t { Unchanged, TooSmall, FitsAgain };
// Whether a view of this size is too small (a screen that is not shown never is), and what
// changed. Once it fits again the notice is forgotten and the mouse is to start afresh, so that
// nothing done meanwhile counts as a movement or a click.
Fit CheckFit(SizeGate& gate, bool screenShown, int columns, int rows);

// The view changed or was painted anew: the notice is to be shown again.
void ForgetNotice(SizeGate& gate);

// Keys typed while the view was too small were typed blind: they must not act once the screen
// is back. Drops them then; true when keys are there for the program.
bool KeysForProgram(const SizeGate& gate, KeyQueue& keys);

constexpr std::size_t kNoticeCapacity = 256;
// The notice's text for a view of this size, put in `text`; false when the view shows it
// already. Remembers the size it is for.
bool NoticeDue(SizeGate& gate, int columns, int rows, char (&text)[kNoticeCapacity],
               std::string_view& notice);

}  // namespace pc::real

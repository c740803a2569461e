// The terminal's modes and their undo: the settings are taken from the terminal at start and
// put back on every way out; mouse reporting is switched off wherever it was switched on.
#include "platform/terminal/tty_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal.h"

namespace pc::term {

// Keeps one shared record of what was changed on the terminal, so it can be undone or applied
// again. Settings go straight to the descriptor, while mouse switches are appended to the caller's
// string and take effect once that is written. Capturing must succeed before a mode is applied or
// restored, because both start from the captured settings.
TtyModes ttyModes;

void ResetTtyModes() {
  ttyModes.changed = 0;
  ttyModes.owned = false;
  ttyModes.keyMode = false;
  ttyModes.mouseReporting = false;
  ttyModes.restoreLength = 0;
}

bool CaptureTtySettings() { return isatty(kIn) && tcgetattr(kIn, &ttyModes.original) == 0; }

void BuildRestoreBytes(bool cursorStyles) {
  std::string bytes;
  AppendMouseReporting(bytes, false);
  AppendRestoreLook(bytes);
  if (cursorStyles) bytes += kDefaultCursorStyle;
  ttyModes.restoreLength = std::min(bytes.size(), sizeof ttyModes.restoreBytes);
  std::memcpy(ttyModes.restoreBytes, bytes.data(), ttyModes.restoreLength);
}

namespace {

void ApplyOwnedSettings() {
  // Starts from the captured settings, not the current ones, so the result does not depend on the
  // mode before it.
  termios t = ttyModes.original;
  t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOCTL));
  tcsetattr(kIn, TCSANOW, &t);
  ttyModes.changed = 1;
}

void ApplyKeySettings() {
  termios t = ttyModes.original;
  t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  // Without ICANON these two govern read: it blocks until one byte is there, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(kIn, TCSANOW, &t);
  ttyModes.changed = 1;
}

}  // namespace

void TakeTerminal() {
  ApplyOwnedSettings();
  ttyModes.owned = true;
}

void EnterKeyMode(std::string& out, bool mouse, bool outputIsTerminal) {
  if (ttyModes.keyMode) return;
  ApplyKeySettings();
  ttyModes.keyMode = true;
  if (mouse && outputIsTerminal && !ttyModes.mouseReporting) {
    AppendMouseReporting(out, true);
    ttyModes.mouseReporting = true;
  }
}

void TakeTerminalAgain(std::string& out) {
  // Key mode is tested first because owned stays true beneath it; the flags outlive a stop and say
  // what to reapply.
  if (ttyModes.keyMode) {
    ApplyKeySettings();
  } else if (ttyModes.owned) {
    ApplyOwnedSettings();
  }
  if (ttyModes.mouseReporting) AppendMouseReporting(out, true);
}

void LeaveMouseReporting(std::string& out) {
  if (ttyModes.mouseReporting) AppendMouseReporting(out, false);
  ttyModes.mouseReporting = false;
}

void RestoreTtySettings(bool drain) {
  // The changed flag is left set, so a later call restores again.
  if (ttyModes.changed) tcsetattr(kIn, drain ? TCSADRAIN : TCSANOW, &ttyModes.original);
}

void WriteRestoreBytes() { WriteAll(kOut, ttyModes.restoreBytes, ttyModes.restoreLength); }

}  // namespace pc::term

// The generator's console line shapes, written through the run-time's console output.
#include "generator/status_lines.h"

#include <cstdio>

#include "common/file_probes.h"
#include "common/program_options.h"
#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

struct StatusLinesState {
  bool quiet = false;
};
StatusLinesState statusLines;

void ResetStatusLines() { statusLines = StatusLinesState{}; }
const bool registered = (pc::RegisterStateReset(&ResetStatusLines), true);

// "Runtime error 101 at WriteReport (the disk is full)", the number as the screen shows it.
void JournalRunError(std::uint16_t code, std::string_view where, std::string_view file) {
  char number[8];
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(code % 1000));
  // Words where the error has them: "error 103" would only say the number again.
  Text<40> reason = FileErrorReason(code);
  bool words = reason.view().substr(0, 6) != "error ";
  JournalLine({"Runtime error ", number, " at ", where, words ? " (" : "",
               words ? reason.view() : "", words ? ")" : ""},
              file);
}

// "2 damaged records left out (first at offset 118) of [" without " of [".
std::string_view LabelWords(std::string_view label) {
  if (!label.empty() && label.back() == '[') label.remove_suffix(1);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  if (label.size() >= 3 && label.substr(label.size() - 3) == " of") label.remove_suffix(3);
  return label;
}

}  // namespace

void StatusPiece(std::uint8_t colour, std::string_view text) {
  pc::ConsoleTextColour(colour);
  pc::ConsoleWrite(text);
}

String ShownPath(std::string_view path) {
  String shown = pc::HostTextToCodePage(path);
  if (pc::FileNamesIgnoreCase()) shown = UpperCase(shown);
  return shown;
}

void StatusLine(std::string_view text) {
  StatusPiece(kStatusLightRed, kStatusBullet);
  StatusPiece(kStatusWhite, text);
  pc::ConsoleWriteLine();
}

void ItemStatusLine(std::string_view label, std::string_view item, bool lineEnd) {
  StatusPiece(kStatusLightRed, kStatusBullet);
  StatusPiece(kStatusWhite, label);
  // A path's control bytes (a BEL, a line feed) show as their characters: they must neither
  // beep nor break the line.
  pc::ConsoleTextColour(kStatusLightGrey);
  pc::ConsoleWriteGlyphs(ShownPath(item));
  StatusPiece(kStatusWhite, "]");
  if (lineEnd) {
    pc::ConsoleWriteLine();
    pc::ConsoleWriteLine();
  }
}

void ErrorHeadline(std::string_view text) {
  StatusPiece(kStatusWhite, kStatusBullet);
  StatusPiece(kStatusLightRed, text);
  pc::ConsoleWriteLine();
  pc::ConsoleWriteLine();
}

void QuietStatusLines() {
  statusLines.quiet = true;
  pc::SilenceConsole();
  pc::SetRunErrorReport(&JournalRunError);
}

bool StatusLinesQuiet() { return statusLines.quiet; }

void JournalLine(std::initializer_list<std::string_view> what, std::string_view file) {
  if (!statusLines.quiet) return;
  ErrorLine line;
  line.Add("QUORL: ");
  for (std::string_view piece : what) line.Add(piece);
  if (!file.empty()) {
    line.Add(" [");
    line.Add(file);
    line.Add("]");
  }
  pc::WriteStandardError(line.Ended());
}

void ShowProblem(std::string_view label, std::string_view item) {
  if (statusLines.quiet) {
    JournalLine({LabelWords(label)}, item);
  } else {
    ItemStatusLine(label, item);
  }
}

void ShowFailedCheck(std::string_view label, std::string_view item,
                     std::initializer_list<std::string_view> cause) {
  if (statusLines.quiet) {
    JournalLine(cause, item);
  } else {
    ItemStatusLine(label, item, false);
  }
}

void OutputFailureLine(std::uint16_t error, std::string_view where, std::string_view file) {
  pc::ShowRunError(error, where, file);
  pc::ConsoleWriteLine();
}

namespace {

// "<before>user <owner> <after>", the owner (a name from outside) in the screen's code page
// with its control bytes as "?", so that it can neither beep nor break the line.
String OwnerLabel(std::string_view before, const pc::ForeignName& name, std::string_view after) {
  String label(before);
  label += "user ";
  const String owner = pc::HostTextToCodePage(name.owner);
  for (char c : owner.view()) {
    label += static_cast<unsigned char>(c) < 0x20 || c == '\x7f' ? '?' : c;
  }
  label += after;
  return label;
}

}  // namespace

void LinkNotFollowedLine(const pc::ForeignName& link) {
  ShowProblem(OwnerLabel("Link of ", link, " not followed ["), link.path);
}

void LockInTheWayLine(const pc::ForeignName& lock) {
  ShowFailedCheck(OwnerLabel("Lock file of ", lock, " in the way ["), lock.path,
                  {"something of user ", lock.owner,
                   "'s stands under the lock file's name, which this run may not take away, so "
                   "no run may write here"});
}

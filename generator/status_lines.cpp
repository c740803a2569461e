// The generator's console line shapes, written through the run-time's console output.
#include "generator/status_lines.h"

#include "generator/text_ops.h"
#include "platform/pc.h"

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

void LeftOutLine(std::string_view label, std::string_view file, bool lineEnd) {
  ItemStatusLine(label, file, lineEnd);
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
  LeftOutLine(OwnerLabel("Link of ", link, " not followed ["), link.path);
}

void LockInTheWayLine(const pc::ForeignName& lock) {
  LeftOutLine(OwnerLabel("Lock file of ", lock, " in the way ["), lock.path, false);
}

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

void LeftOutLine(std::string_view text, std::string_view file) { ItemStatusLine(text, file); }

void OutputFailureLine(std::uint16_t error, std::string_view where, std::string_view file) {
  pc::ShowRunError(error, where, file);
  pc::ConsoleWriteLine();
}

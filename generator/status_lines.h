// The three shapes of the generator's console lines (status line, item status line, error
// headline), their pieces and colours: every message of the driver and the report run takes one.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

constexpr std::uint8_t kStatusLightGrey = 7;
constexpr std::uint8_t kStatusLightRed = 12;
constexpr std::uint8_t kStatusWhite = 15;
constexpr std::string_view kStatusBullet = "\xFE ";

// One piece of a line: the colour, then the text at the cursor.
void StatusPiece(std::uint8_t colour, std::string_view text);
// "■ " in light red, then the text in white and a line end.
void StatusLine(std::string_view text);
// A path as the status lines show it: as the file system names it (upper-cased only where names
// ignore case, as on DOS), in the screen's code page.
String ShownPath(std::string_view path);
// "■ " in light red, the label in white, the item (a path, shown as ShownPath gives it, each
// control byte as its character) in light grey, "]" in white; then a line end and an empty line
// when `lineEnd` is set, nothing otherwise.
void ItemStatusLine(std::string_view label, std::string_view item, bool lineEnd = true);
// "■ " in white, the text in light red, a line end and an empty line.
void ErrorHeadline(std::string_view text);
// What a run left out of a file, or could not read or write of it: the text, then the file as
// an item ("2 damaged records left out (first at offset 118) of [" and the path). Every such
// line takes this one way.
void LeftOutLine(std::string_view text, std::string_view file);
// A failed file operation that spoils one output and not the run, in the run-time's own form
// ("Runtime error 005 at WriteWebCopy [/srv/www/lc.html]."), and an empty line.
void OutputFailureLine(std::uint16_t error, std::string_view where, std::string_view file);

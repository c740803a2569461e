// The generator's entry: banner, environment report, the five start-up checks and their
// failure paths, then the hand-over to the report run. Also the shapes of the status lines
// that every console message of the generator takes.
#pragma once

#include <string_view>

#include "platform/text.h"

// The values of the run, set by the driver and used by the report run after the checks.
extern Text<6> VersionText;
extern String ReportBasePath;  // the first parameter as typed
extern String BbsDirectory;    // RA with a separator appended

struct ReportPathParts {
  String directory;   // up to and including the last separator; empty without one
  Text<8> name;       // the rest up to its first dot
  Text<4> extension;  // that dot and what follows; empty without a dot
};
ReportPathParts SplitReportPath(std::string_view path);

// Banner, checks, report run. Never returns: every path ends the program.
[[noreturn]] void RunGenerator();

// "■ " in light red, then the text in white and a line end.
void StatusLine(std::string_view text);
// "■ " in light red, the label in white, the item upper-cased in light grey, "]" in white; then
// a line end and an empty line when `lineEnd` is set, nothing otherwise.
void ItemStatusLine(std::string_view label, std::string_view item, bool lineEnd = true);
// "■ " in white, the text in light red, a line end and an empty line.
void ErrorHeadline(std::string_view text);

// The generator's entry: banner, environment report, the five start-up checks and their
// failure paths, then the hand-over of the run's values to the report run.
#pragma once

#include <string_view>

#include "platform/text.h"

struct ReportPathParts {
  String directory;   // up to and including the last separator; empty without one
  Text<8> name;       // the rest up to its first dot
  Text<4> extension;  // that dot and what follows; empty without a dot
};
ReportPathParts SplitReportPath(std::string_view path);

// Banner, checks, report run. Never returns: every path ends the program.
[[noreturn]] void RunGenerator();

// The QUORL.CFG a run of QUORLCFG saves, settled before the screen starts: --edit and its file,
// the colours read from it, and the check that it can be written.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/report_colours.h"
#include "platform/text.h"

struct ColourFileChoice {
  bool edit = false;                              // --edit: start from a file's colours
  String path{"QUORL.CFG"};                       // the file F10 saves, as the host names it
  bool loaded = false;                            // `colours` were read from `path`
  ReportColours colours = kDefaultReportColours;  // as read, else the defaults
  String shownPath;  // `path` in full, in code page 437, for the screen
};
extern ColourFileChoice ColourFile;

// The --edit option's taker (it takes no value).
std::string_view TakeEditOption(std::string_view value);

// Settles ColourFile from the command line: without --edit, QUORL.CFG in the current directory;
// with it, the file named, else the current directory's QUORL.CFG, else the one QUORL would
// read, else a new QUORL.CFG here. Reads that file, and checks that it can be replaced. When it
// cannot be read, is not a colour file or cannot be written, one line on standard error says
// why and the program ends with exit code 1, before the screen was touched.
void ChooseColourFile();


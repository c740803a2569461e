// QUORL's options, as the command line gave them, in one struct: taken one by one through the
// option table (usage.cpp), read by the driver (--strict) and the report run (the bulletin).
#pragma once

#include <string_view>

#include "generator/bulletin_choice.h"

struct RunOptions {
  // --last, --rows, --exclude, --all-speeds, --title, --safe-ansi, --columns, --handles,
  // --json-all, --label, --board-stats, --merge-within
  BulletinChoice bulletin;
  bool strict = false;  // a failed start-up check ends with exit code 1 instead of 0
  bool quiet = false;   // nothing shown; each problem one line on standard error
  String htmlPath;      // the web copy, written with the reports; empty: none
  String htmlFooter;    // the sysop's line under it, code page 437, control bytes as spaces
  String jsonPath;      // the JSON copy likewise
};
const RunOptions& GivenOptions();

// The takers of the option table: each gives the reason a value is refused, or {} when taken.
std::string_view TakeLast(std::string_view value);
std::string_view TakeRows(std::string_view value);
std::string_view TakeColumns(std::string_view value);
std::string_view TakeHandles(std::string_view value);
std::string_view TakeHtmlFooter(std::string_view value);
std::string_view TakeJsonAll(std::string_view value);
std::string_view TakeExclude(std::string_view value);
std::string_view TakeAllSpeeds(std::string_view value);
std::string_view TakeTitle(std::string_view value);
std::string_view TakeSafeAnsi(std::string_view value);
std::string_view TakeStrict(std::string_view value);
std::string_view TakeLabel(std::string_view value);
std::string_view TakeBoardStats(std::string_view value);
std::string_view TakeMergeWithin(std::string_view value);
std::string_view TakeQuiet(std::string_view value);
std::string_view TakeHtml(std::string_view value);
std::string_view TakeJson(std::string_view value);
// Once every option is taken: the reason two outputs would land on one file (the web copy and
// the JSON, or either and a report), or an option is given without the output it shapes, or {}.
std::string_view CheckOutputTargets();

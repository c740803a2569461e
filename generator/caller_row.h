// One report row's texts, for the outputs that take a row as texts (the JSON): made from the
// pieces the reports' rows are stored from (record_row.h), so that every output shows a caller
// alike.
#pragma once

#include <cstdint>

#include "generator/caller_file.h"
#include "platform/text.h"

// The texts as the reports show them: caller texts with every control byte (below 0x20) as a
// space, so that no caller can steer another caller's terminal.
struct CallerRow {
  Text<4> LineText;
  Text<25> NameText;
  std::uint16_t Speed;
  Text<25> LocationText;
  // As stored; a length byte past the field reads on to the record's end and no further.
  Text<12> LogOnText;
  Text<6> LogOffText;
};

CallerRow MakeCallerRow(const CallerRecord& record);
// The name (its first 35 characters) and the handle as the outputs show caller texts: control
// bytes as spaces.
Text<kCallerNameRoom> CallerNameText(const CallerRecord& record);
Text<kCallerNameRoom> CallerHandleText(const CallerRecord& record);

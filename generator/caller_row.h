// One report row's texts: what the caller file makes of a record and the report writer writes.
#pragma once

#include <cstdint>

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

// The generator's small text operations.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

Text<11> IntToText(std::int32_t value);
String UpperCase(std::string_view text);
// The text without the spaces before and after it.
std::string_view WithoutSurroundingSpaces(std::string_view text);
// Appends the path separator unless the text already ends in one (an empty text becomes it).
void AddBackslash(String& text);
// The time to the minute, the date and the time with `between` between them:
// "2027-01-03 21:48", "2027-01-03T21:48".
Text<16> MinuteText(const pc::DateTime& time, char between);

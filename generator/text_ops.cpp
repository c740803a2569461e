// The generator's small text operations: a number as text, upper case, surrounding spaces, a
// trailing backslash.
#include "generator/text_ops.h"

#include "platform/pc.h"

Text<11> IntToText(std::int32_t value) {
  Text<11> text;
  text = DecimalText(value);  // at most 11 characters for 32 bits
  return text;
}

String UpperCase(std::string_view text) {
  String upper(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  }
  return upper;
}

void AddBackslash(String& text) {
  if (text.empty() || !pc::IsPathSeparator(text.back())) text.Append(pc::PathSeparator());
}

std::string_view WithoutSurroundingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The generator's small text operations: a number as text, upper case, surrounding spaces, a
// trailing backslash.
#include "generator/text_ops.h"

#include "platform/pc.h"

// The widest value, -2147483648, has 11 characters and just fits.
Text<11> IntToText(std::int32_t value) {
  Text<11> text;
  text = DecimalText(value);  // at most 11 characters for 32 bits
  return text;
}

String UpperCase(std::string_view text) {
  // Works on a copy; bytes other than a to z, accented letters included, stay as they are.
  String upper(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  }
  return upper;
}

void AddBackslash(String& text) {
  // The empty test comes first because back() needs a character to read.
  if (text.empty() || !pc::IsPathSeparator(text.back())) text.Append(pc::PathSeparator());
}

std::string_view WithoutSurroundingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

namespace {

void PutDigits(Text<16>& text, unsigned value, int digits) {
  char d[4];
  // Fills from the last digit back, padding with zeros: 7 in two digits gives "07". `d` has room
  // for 4 digits at most, and higher digits are dropped.
  for (int i = digits - 1; i >= 0; --i, value /= 10) d[i] = static_cast<char>('0' + value % 10);
  text.Append(std::string_view(d, static_cast<std::size_t>(digits)));
}

}  // namespace

// The pieces, 4+1+2+1+2+1+2+1+2, fill the 16 characters exactly.
Text<16> MinuteText(const pc::DateTime& time, char between) {
  Text<16> text;
  PutDigits(text, time.year, 4);
  text.Append('-');
  PutDigits(text, time.month, 2);
  text.Append('-');
  PutDigits(text, time.day, 2);
  text.Append(between);
  PutDigits(text, time.hour, 2);
  text.Append(':');
  PutDigits(text, time.minute, 2);
  return text;
}

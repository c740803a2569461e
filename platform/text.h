// Length-prefixed byte strings with a fixed capacity, as the programs' texts are:
// assigning or appending past the capacity cuts silently, never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t Capacity>
struct Text {
  static_assert(Capacity >= 1 && Capacity <= 255, "texts hold at most 255 characters");

  std::uint8_t length = 0;
  char chars[Capacity] = {};

  Text() = default;
  Text(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose, like a string literal

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return std::string_view(chars, length); }
  operator std::string_view() const { return view(); }  // NOLINT

  char& operator[](std::size_t i) { return chars[i]; }
  char operator[](std::size_t i) const { return chars[i]; }
  char back() const { return chars[length - 1]; }

  void clear() { length = 0; }
  void Assign(std::string_view s) {
    std::size_t n = s.size() < Capacity ? s.size() : Capacity;
    if (n != 0) std::memmove(chars, s.data(), n);  // an empty view may have no data at all
    length = static_cast<std::uint8_t>(n);
  }
  void Append(std::string_view s) {
    std::size_t room = Capacity - length;
    std::size_t n = s.size() < room ? s.size() : room;
    if (n != 0) std::memmove(chars + length, s.data(), n);
    length = static_cast<std::uint8_t>(length + n);
  }
  void Append(char c) {
    if (length < Capacity) chars[length++] = c;
  }
  void Truncate(std::size_t n) {
    if (n < length) length = static_cast<std::uint8_t>(n);
  }
  // Inserts at a 0-based index; the character falling off the end is lost.
  void Insert(std::size_t at, char c) {
    if (at > length) return;
    std::size_t n = length < Capacity ? length : Capacity - 1;
    std::memmove(chars + at + 1, chars + at, n - at);
    chars[at] = c;
    length = static_cast<std::uint8_t>(n + 1);
  }
  void Erase(std::size_t at) {
    if (at >= length) return;
    std::memmove(chars + at, chars + at + 1, length - at - 1);
    --length;
  }

  Text& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  template <std::size_t Other>
  Text& operator=(const Text<Other>& t) {
    Assign(t.view());
    return *this;
  }
  Text& operator+=(std::string_view s) {
    Append(s);
    return *this;
  }
  Text& operator+=(char c) {
    Append(c);
    return *this;
  }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
};

// The programs' string, as a DOS program's: at most 255 bytes. What goes past that is cut off
// without a word (Assign, Append, += and the implicit conversion all cut), so a caller for whom
// the cut would matter (a path, a name from outside) checks the size first.
using String = Text<255>;

// The decimal text of a number: a minus sign when negative, no padding, no leading zeros.
inline Text<20> DecimalText(std::int64_t value) {
  char digits[19];
  int n = 0;
  // Work on the magnitude as unsigned so that the most negative value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text<20> text;
  if (value < 0) text.Append('-');
  while (n > 0) text.Append(digits[--n]);
  return text;
}

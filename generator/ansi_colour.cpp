// Colour codes into ANSI escape sequences from two tables joined at compile time, with the two
// remembered parts that let an unknown code repeat the previous colour.
#include "generator/ansi_colour.h"

#include <array>
#include <cstring>

#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

constexpr int kForegroundCodes = 32;
constexpr int kBackgroundCodes = 8;

// Indexed by the colour code; the code text of row c is c written with two digits.
constexpr std::string_view kForegroundParts[kForegroundCodes] = {
    "\x1b[0;30;",           "\x1b[0;34;",           "\x1b[0;32;",           "\x1b[0;36;",
    "\x1b[0;31;",           "\x1b[0;35;",           "\x1b[0;33;",           "\x1b[0;37;",
    "\x1b[1;30;",           "\x1b[1;34;",           "\x1b[1;32;",           "\x1b[1;36;",
    "\x1b[1;31;",           "\x1b[1;35;",           "\x1b[1;33;",           "\x1b[1;37;",
    "\x1b[0;30m\x1b[5;30;", "\x1b[0;34m\x1b[5;34;", "\x1b[0;32m\x1b[5;32;", "\x1b[0;36m\x1b[5;36;",
    "\x1b[0;31m\x1b[5;31;", "\x1b[0;35m\x1b[5;35;", "\x1b[0;33m\x1b[5;33;", "\x1b[0;37m\x1b[5;37;",
    "\x1b[1;30m\x1b[5;30;", "\x1b[1;34m\x1b[5;34;", "\x1b[1;32m\x1b[5;32;", "\x1b[1;36m\x1b[5;36;",
    "\x1b[1;31m\x1b[5;31;", "\x1b[1;35m\x1b[5;35;", "\x1b[1;33m\x1b[5;33;", "\x1b[1;37m\x1b[5;37;",
};

constexpr std::string_view kBackgroundParts[kBackgroundCodes] = {
    "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m",
};

// The row a code text names, or -1: only exactly two decimal digits below `rows` are in a table,
// so "7", " 7", "007" and "-3" name none.
int CodeRow(std::string_view code, int rows) {
  if (code.size() != 2) return -1;
  if (code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return -1;
  int row = (code[0] - '0') * 10 + (code[1] - '0');
  return row < rows ? row : -1;
}

// Every foreground part followed by every background part, joined once at compile time: the
// report writer asks for a sequence six times a row.
struct Sequence {
  char chars[kAnsiColourRoom];
  std::size_t length;
};
constexpr auto kSequences = [] {
  std::array<Sequence, kForegroundCodes * kBackgroundCodes> table{};
  for (int fg = 0; fg < kForegroundCodes; ++fg) {
    for (int bg = 0; bg < kBackgroundCodes; ++bg) {
      Sequence& s = table[fg * kBackgroundCodes + bg];
      for (char c : kForegroundParts[fg]) s.chars[s.length++] = c;
      for (char c : kBackgroundParts[bg]) s.chars[s.length++] = c;
    }
  }
  return table;
}();

struct AnsiSequenceState {
  AnsiColourState current = {-1, -1};  // the remembered parts: -1 is the empty part
  // The result of a call with an empty part, which the table does not hold.
  Text<kAnsiColourRoom> partialSequence;
};
AnsiSequenceState ansi;

const bool registered = (pc::RegisterStateReset(&ResetAnsiColour), true);

}  // namespace

void ResetAnsiColour() { ansi = AnsiSequenceState{}; }

AnsiColourState CurrentAnsiColour() { return ansi.current; }

void RestoreAnsiColour(AnsiColourState state) { ansi.current = state; }

std::string_view AnsiColourView(std::string_view foregroundCode, std::string_view backgroundCode) {
  int foreground = CodeRow(foregroundCode, kForegroundCodes);
  int background = CodeRow(backgroundCode, kBackgroundCodes);
  AnsiColourState& current = ansi.current;
  if (foreground >= 0) current.foreground = foreground;
  if (background >= 0) current.background = background;
  if (current.foreground >= 0 && current.background >= 0) {
    const Sequence& s = kSequences[current.foreground * kBackgroundCodes + current.background];
    return std::string_view(s.chars, s.length);
  }
  Text<kAnsiColourRoom>& partial = ansi.partialSequence;
  partial.clear();
  if (current.foreground >= 0) partial.Append(kForegroundParts[current.foreground]);
  if (current.background >= 0) partial.Append(kBackgroundParts[current.background]);
  return partial.view();
}

std::size_t AnsiColourInto(char* to, std::string_view foregroundCode,
                           std::string_view backgroundCode) {
  std::string_view sequence = AnsiColourView(foregroundCode, backgroundCode);
  // Both places a view points into hold kAnsiColourRoom bytes: one fixed-size copy.
  std::memcpy(to, sequence.data(), kAnsiColourRoom);
  return sequence.size();
}

String AnsiColour(std::string_view foregroundCode, std::string_view backgroundCode) {
  return String(AnsiColourView(foregroundCode, backgroundCode));
}

Text<11> ColourCodeText(std::int16_t value) {
  // Two digits, "0" in front of a single one; every other value has two characters or more.
  if (value < 0 || value >= 100) return IntToText(value);
  const char code[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  return Text<11>(std::string_view(code, 2));
}

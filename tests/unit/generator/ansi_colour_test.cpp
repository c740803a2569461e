// Colour codes into ANSI sequences: every table row, unknown codes that repeat the previous part,
// and the text of a colour code.
#include "generator/ansi_colour.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sequences by their rule (PC colour order to ANSI: bits 0 and 2 exchanged), worked out
// independently of the tables in the code.
std::string ForegroundByRule(int code) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int base = code % 16;
  std::string part =
      "\x1b[" + std::to_string(base >= 8 ? 1 : 0) + ";" + std::to_string(30 + ansi[base % 8]) + ";";
  if (code < 16) return part;
  part.back() = 'm';
  return part + "\x1b[5;" + std::to_string(30 + ansi[base % 8]) + ";";
}

std::string BackgroundByRule(int code) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return std::to_string(40 + ansi[code]) + "m";
}

std::string TwoDigits(int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

TEST(AnsiColour, EveryTableRowFollowsTheRule) {
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const std::string expected = ForegroundByRule(fg) + BackgroundByRule(bg);
      ResetAnsiColour();
      EXPECT_EQ(AnsiColour(TwoDigits(fg), TwoDigits(bg)).view(), expected) << fg << "/" << bg;
      ResetAnsiColour();
      char into[kAnsiColourRoom];
      std::size_t length = AnsiColourInto(into, TwoDigits(fg), TwoDigits(bg));
      EXPECT_EQ(std::string(into, length), expected) << fg << "/" << bg;
    }
  }
}

// Each step runs after the ones above it: unknown codes repeat the part the previous call left.
TEST(AnsiColour, UnknownCodesKeepThePreviousPart) {
  struct Step {
    const char* fg;
    const char* bg;
    const char* expected;
  } steps[] = {
      {"99", "00", "40m"},  // first call of a run: nothing to repeat in front
      {"-3", "08", "40m"},
      {"14", "00", "\x1b[1;33;40m"},
      {"07", "00", "\x1b[0;37;40m"},
      {"16", "00", "\x1b[0;30m\x1b[5;30;40m"},
      {"28", "00", "\x1b[1;31m\x1b[5;31;40m"},
      {"29", "00", "\x1b[1;35m\x1b[5;35;40m"},
      {"12", "00", "\x1b[1;31;40m"},
      {"32", "07", "\x1b[1;31;47m"},
      {"10", "0", "\x1b[1;32;47m"},
      {"7", "00", "\x1b[1;32;40m"},
      {" 7", "", "\x1b[1;32;40m"},
      {"007", "00", "\x1b[1;32;40m"},
      {"100", "00", "\x1b[1;32;40m"},
      {"1a", "00", "\x1b[1;32;40m"},
      {"31", "04", "\x1b[1;37m\x1b[5;37;41m"},
      {"00", "07", "\x1b[0;30;47m"},
  };
  ResetAnsiColour();
  for (const Step& s : steps) {
    EXPECT_EQ(AnsiColour(s.fg, s.bg).view(), s.expected) << s.fg << "/" << s.bg;
  }
  ResetAnsiColour();
  EXPECT_EQ(AnsiColour("-3", "-3").view(), "");
}

TEST(AnsiColour, RestoredStateIsRepeatedByUnknownCodes) {
  ResetAnsiColour();
  AnsiColour("20", "03");
  const AnsiColourState saved = CurrentAnsiColour();
  AnsiColour("09", "00");
  RestoreAnsiColour(saved);
  EXPECT_EQ(AnsiColour("-3", "").view(), "\x1b[0;31m\x1b[5;31;46m");
  RestoreAnsiColour({-1, -1});
  EXPECT_EQ(AnsiColour("-3", "").view(), "");
}

TEST(AnsiColour, ColourCodeText) {
  struct Case {
    std::int16_t value;
    const char* text;
  } cases[] = {{0, "00"},    {7, "07"},        {9, "09"},         {10, "10"},
               {15, "15"},   {31, "31"},       {-3, "-3"},        {-10, "-10"},
               {100, "100"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const Case& c : cases) EXPECT_EQ(ColourCodeText(c.value).view(), c.text) << c.value;
}

// The generator's small text operations.
#include "generator/text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"

TEST(TextOps, IntToText) {
  struct Case {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {-5, "-5"}, {14400, "14400"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(IntToText(c.value).view(), c.text) << c.value;
}

TEST(TextOps, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("c:\\ra/lc.txt 09 \x81\xa4z").view(), "C:\\RA/LC.TXT 09 \x81\xa4Z");
}

// The separator appended is the file system's: a backslash on Windows, '/' on Linux; '/' counts as
// one on both.
TEST(TextOps, AddBackslash) {
  const std::string sep(1, pc::PathSeparator());
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {{"", sep}, {"/bbs", "/bbs" + sep}, {"/bbs/", "/bbs/"}};
  for (const auto& c : cases) {
    String s(c.in);
    AddBackslash(s);
    EXPECT_EQ(s.view(), c.out);
  }
  String full(std::string(255, 'x'));
  AddBackslash(full);
  EXPECT_EQ(full.size(), 255u);
}

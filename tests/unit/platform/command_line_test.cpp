// The command line every machine hands over, and the way out before a program starts: a text
// on standard output (exit code 0) or on standard error (2 for a refused command line, 1 for a
// start that cannot go on), and nothing on the screen.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

TEST(CommandLine, EveryArgumentAsGiven) {
  pc::script::Settings settings;
  settings.params = {"--", "x", "--help"};
  pc::script::Reset(settings);
  ASSERT_EQ(pc::ParamCount(), 3);
  EXPECT_EQ(pc::ParamStr(1), "--");
  EXPECT_EQ(pc::ParamStr(3), "--help");
  EXPECT_EQ(pc::ParamStr(0), "");
  EXPECT_EQ(pc::ParamStr(4), "");
}

TEST(CommandLine, PrintAndEndWritesOneStreamOnlyAndEndsWithItsCode) {
  struct Case {
    void (*end)();
    int code;
    std::string out, err;
  };
  const Case cases[] = {
      {[] { pc::PrintAndEnd("usage\n"); }, 0, "usage\n", ""},
      {[] { pc::UsageErrorAndEnd("refused\n"); }, 64, "", "refused\n"},
      {[] { pc::StartFailureAndEnd("cannot\n"); }, 1, "", "cannot\n"},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    EXPECT_EQ(pc::script::Run(c.end), c.code);
    EXPECT_EQ(pc::script::StandardOutput(), c.out);
    EXPECT_EQ(pc::script::StandardError(), c.err);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc::script::RowTextTrimmed(row), "") << row;
  }
}

}  // namespace

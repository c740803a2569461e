// The command line every machine hands over: which parameters ask for --help or --version,
// and how a first "--" ends the options without becoming a parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

using pc::ProgramOption;

struct Case {
  std::vector<std::string> given;
  ProgramOption option;
  std::vector<std::string> seen;  // ParamStr(1..ParamCount()) as the program sees them
};

const Case kCases[] = {
    {{}, ProgramOption::kRun, {}},
    {{"--help"}, ProgramOption::kHelp, {"--help"}},
    {{"-h"}, ProgramOption::kHelp, {"-h"}},
    {{"--version"}, ProgramOption::kVersion, {"--version"}},
    {{"-V"}, ProgramOption::kVersion, {"-V"}},
    // Only as the one parameter: otherwise they mean what they always meant.
    {{"--help", "x"}, ProgramOption::kRun, {"--help", "x"}},
    {{"x", "--version"}, ProgramOption::kRun, {"x", "--version"}},
    // Near misses are report names.
    {{"-v"}, ProgramOption::kRun, {"-v"}},
    {{"--HELP"}, ProgramOption::kRun, {"--HELP"}},
    {{"-help"}, ProgramOption::kRun, {"-help"}},
    {{"/srv/bbs/quorl"}, ProgramOption::kRun, {"/srv/bbs/quorl"}},
    // A first "--" ends the options and is dropped; only the first.
    {{"--", "--help"}, ProgramOption::kRun, {"--help"}},
    {{"--"}, ProgramOption::kRun, {}},
    {{"--", "--"}, ProgramOption::kRun, {"--"}},
    {{"x", "--"}, ProgramOption::kRun, {"x", "--"}},
};

TEST(CommandLine, OptionsAndParametersAsTheProgramSeesThem) {
  for (const Case& c : kCases) {
    std::string shown;
    for (const std::string& p : c.given) shown += " [" + p + "]";
    SCOPED_TRACE("given" + shown);
    pc::script::Settings settings;
    settings.params = c.given;
    pc::script::Reset(settings);
    EXPECT_EQ(pc::RequestedOption(), c.option);
    ASSERT_EQ(pc::ParamCount(), static_cast<int>(c.seen.size()));
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      EXPECT_EQ(pc::ParamStr(static_cast<int>(i + 1)), c.seen[i]);
    }
    EXPECT_EQ(pc::ParamStr(0), "");
    EXPECT_EQ(pc::ParamStr(pc::ParamCount() + 1), "");
  }
}

TEST(CommandLine, PrintAndEndWritesStandardOutputOnlyAndEndsWithZero) {
  pc::script::Reset();
  int code = pc::script::Run([] { pc::PrintAndEnd("usage\n"); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc::script::StandardOutput(), "usage\n");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc::script::RowTextTrimmed(row), "") << row;
}

}  // namespace

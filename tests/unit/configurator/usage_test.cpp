// QUORLCFG --help and --version: the text on standard output, exit code 0, no screen, no beep,
// no QUORL.CFG; any other command line opens the screen as always.
#include "configurator/usage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_options.h"
#include "configurator/colour_file.h"
#include "configurator/configurator.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scratch_directory.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"
#include "toolkit/startup.h"

namespace {

namespace fs = std::filesystem;
namespace script = pc::script;

class ConfiguratorOptions : public ::testing::Test {
 protected:
  // The program as main runs it, with one F10 ready for the screen.
  int RunMain(std::vector<std::string> params) {
    script::Settings settings;
    settings.params = std::move(params);
    script::Reset(settings);
    script::PushScan(0x44);
    return script::Run([] {
      AnswerConfiguratorOptions();
      ChooseColourFile();
      StartToolkit();
      RunConfigurator();
      pc::Halt(0);
    });
  }
  bool Empty() const { return fs::is_empty(dir_); }

  ScratchDirectory scratch_;  // the current directory while the test runs
  fs::path dir_ = scratch_.path();
};

TEST_F(ConfiguratorOptions, HelpAndVersionPrintAndTouchNothing) {
  struct Case {
    std::string option;
    std::string_view printed;
  };
  const Case cases[] = {{"--help", kConfiguratorUsage},
                        {"-h", kConfiguratorUsage},
                        {"--version", kConfiguratorVersionLine},
                        {"-V", kConfiguratorVersionLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(RunMain({c.option}), 0);
    EXPECT_EQ(script::StandardOutput(), c.printed);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(script::RowTextTrimmed(row), "") << row;
    EXPECT_TRUE(script::Speaker().empty());
    EXPECT_EQ(script::PendingInput(), 2u);  // F10 (0, scan code) not read
    EXPECT_TRUE(Empty());
  }
}

// The keys on both systems; where QUORL reads the file, as each system's text tells it.
TEST_F(ConfiguratorOptions, UsageNamesTheKeysAndWhereTheFileGoes) {
  std::string usage(kConfiguratorUsage);
  const char* both[] = {"F10", "Ctrl-C", "current directory", "80 x 24", "QUORLCFG [--edit [FILE]]"};
#ifdef _WIN32
  const char* needed[] = {"console window", "beside it", "cd /d C:\\QUORL && QUORLCFG --edit"};
  const char* absent[] = {"/etc/quorl", "/usr", "sudo", "terminal"};
#else
  const char* needed[] = {"cd /etc/quorl && sudo QUORLCFG --edit", "the package's QUORL"};
  const char* absent[] = {"QUORL.exe", "C:\\", "console window"};
#endif
  for (const char* text : both) EXPECT_NE(usage.find(text), std::string::npos) << text;
  for (const char* text : needed) EXPECT_NE(usage.find(text), std::string::npos) << text;
  for (const char* text : absent) EXPECT_EQ(usage.find(text), std::string::npos) << text;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(kConfiguratorVersionLine, "QUORLCFG 1.0\n");
}

TEST_F(ConfiguratorOptions, OtherCommandLinesOpenTheScreen) {
  for (const std::vector<std::string>& params : std::vector<std::vector<std::string>>{
           {}, {"--", "--help"}, {"-v"}, {"anything"}, {"--edit"}}) {
    SCOPED_TRACE(params.empty() ? std::string("none") : params[0]);
    fs::remove(dir_ / "QUORL.CFG");
    EXPECT_EQ(RunMain(params), 0);
    EXPECT_EQ(script::StandardOutput(), "");
    EXPECT_TRUE(fs::exists(dir_ / "QUORL.CFG"));  // F10 saved
  }
}

TEST_F(ConfiguratorOptions, UnknownOptionsAreRefusedBeforeTheScreen) {
  for (const std::vector<std::string>& params :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"x", "--bogus=1"}}) {
    SCOPED_TRACE(params[0]);
    EXPECT_EQ(RunMain(params), 64);
    EXPECT_EQ(script::StandardError(), "QUORLCFG: unknown option --bogus; see QUORLCFG --help\n");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(script::RowTextTrimmed(row), "") << row;
    EXPECT_EQ(script::PendingInput(), 2u);  // F10 (0, scan code) not read
    EXPECT_TRUE(Empty());
  }
}

}  // namespace

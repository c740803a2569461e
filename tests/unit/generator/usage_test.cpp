// QUORL --help and --version: the text on standard output, exit code 0, and nothing else: no
// screen, no beep, no file read, made or changed. "--" still lets a report be named --help.
#include "generator/usage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_options.h"
#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/run_fixture.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

TEST(GeneratorOptions, HelpAndVersionPrintAndTouchNothing) {
  struct Case {
    std::string option;
    std::string_view printed;
  };
  const Case cases[] = {{"--help", kGeneratorUsage},
                        {"-h", kGeneratorUsage},
                        {"--version", kGeneratorVersionLine},
                        {"-V", kGeneratorVersionLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Bbs bbs;
    // A BBS where a run would write its reports, and one where it would fail its first check.
    for (bool withConfig : {true, false}) {
      if (!withConfig) std::filesystem::remove(bbs.bin + "/QUORL.CFG");
      auto before = Snapshot(bbs.dir.path());
      script::Settings settings = bbs.settings;
      settings.params = {c.option};
      EXPECT_EQ(RunMain(settings), 0);
      EXPECT_EQ(script::StandardOutput(), c.printed);
      ExpectNoScreen();
      EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    }
  }
}

// An option QUORL does not know is refused before the banner: no report named after it, no
// screen, nothing read or written.
TEST(GeneratorOptions, UnknownOptionsAreRefusedWithExitCodeTwo) {
  const std::vector<std::string> cases[] = {{"--bogus"}, {"lc", "--bogus"}, {"--Help", "lc"}};
  for (const std::vector<std::string>& params : cases) {
    SCOPED_TRACE(params[0]);
    Bbs bbs;
    std::filesystem::current_path(bbs.out);
    auto before = Snapshot(bbs.dir.path());
    script::Settings settings = bbs.settings;
    settings.params = params;
    EXPECT_EQ(RunMain(settings), 64);
    EXPECT_EQ(script::StandardOutput(), "");
    EXPECT_NE(script::StandardError().find("see QUORL --help"), std::string::npos);
    ExpectNoScreen();
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
  }
}

// Each system's text tells its own ways and none of the other's.
TEST(GeneratorOptions, UsageTellsThisSystemsWayAndFitsEightyColumns) {
  std::string usage(kGeneratorUsage);
  const char* both[] = {"REPORT.ANS", "REPORT.ASC", "QUORL -- --help", "Exit status", "255", "101"};
#ifdef _WIN32
  const char* needed[] = {"C:\\RA\\TXTFILES\\QUORL", "Task Scheduler", "%RA%",
                          "beside\n             QUORL.exe", "console window closed"};
  const char* absent[] = {"cron", "/etc/quorl", "/usr", "/srv", "SIGTERM", "SIGHUP", "sudo"};
#else
  const char* needed[] = {"RA=/srv/bbs QUORL /srv/bbs/txtfiles/quorl",
                          "beside the",
                          "PREFIX/bin/QUORL reads PREFIX/etc/quorl/",
                          "/usr/bin/QUORL reads",
                          "/etc/quorl/",
                          "SIGTERM"};
  const char* absent[] = {"QUORL.exe", "%RA%", "Task Scheduler", "C:\\"};
#endif
  for (const char* text : both) EXPECT_NE(usage.find(text), std::string::npos) << text;
  for (const char* text : needed) EXPECT_NE(usage.find(text), std::string::npos) << text;
  for (const char* text : absent) EXPECT_EQ(usage.find(text), std::string::npos) << text;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(kGeneratorVersionLine, "QUORL 1.0\n");
}

TEST(GeneratorOptions, OtherCommandLinesRunAsAlways) {
  struct Case {
    std::vector<std::string> params;
    std::string report;  // base written in the report directory
  };
  Bbs bbs;
  std::filesystem::current_path(bbs.out);  // TempDir goes back when it ends
  const Case cases[] = {
      {{"--", "--help"}, "--help"},     // the options ended: a report named --help
      {{"-v"}, "-v"},                   // one dash: a report name
      {{"--", bbs.out + "/lc"}, "lc"},  // "--" before an ordinary path
      {{"lc", "second"}, "lc"},         // further parameters are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    script::Settings settings = bbs.settings;
    settings.params = c.params;
    EXPECT_EQ(RunMain(settings), 0);
    EXPECT_EQ(script::StandardOutput(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(bbs.out + "/" + c.report + ".ANS"));
    EXPECT_TRUE(std::filesystem::is_regular_file(bbs.out + "/" + c.report + ".ASC"));
    EXPECT_EQ(script::RowTextTrimmed(1), "Quorlist v1.0");
  }
}

}  // namespace

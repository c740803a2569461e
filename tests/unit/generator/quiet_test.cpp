// QUORL --quiet on the scripted machine: a run that went well says nothing anywhere; each
// problem (a failed check, records left out, a run-time error) is exactly one journal line on
// standard error, "QUORL: <what> [<file>]", without a beep, and every exit code and bulletin is
// the one the same run gives without --quiet.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "generator/run_fixture.h"
#include "platform/pc.h"

namespace {

using namespace run_test;
namespace script = pc::script;

struct Outcome {
  int exitCode;
  std::string standardError;
  bool silenced;
  bool beeped;
};

Outcome Ended(int code) {
  EXPECT_EQ(script::StandardOutput(), "");
  return {code, script::StandardError(), script::ConsoleSilenced(), !script::Speaker().empty()};
}

Outcome RunQuorl(script::Settings settings, bool quiet) {
  if (quiet) settings.params.insert(settings.params.begin(), "--quiet");
  return Ended(RunMain(settings));
}

// With --quiet, after `faults` are put in place on the fresh machine.
Outcome RunWithFaults(script::Settings settings, const std::function<void()>& faults) {
  settings.params.insert(settings.params.begin(), "--quiet");
  script::Reset(settings);
  faults();
  return Ended(script::Run([] {
    AnswerGeneratorOptions();
    DetectEnvironment();
    RunGenerator();
  }));
}

TEST(Quiet, AGoodRunSaysNothingAndWritesTheSameBulletin) {
  Bbs bbs;
  Outcome loud = RunQuorl(bbs.settings, false);
  ASSERT_EQ(loud.exitCode, 0);
  EXPECT_FALSE(loud.silenced);
  const std::string ans = ReadFile(bbs.out + "/lc.ANS"), asc = ReadFile(bbs.out + "/lc.ASC");

  Outcome quiet = RunQuorl(bbs.settings, true);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.standardError, "");
  EXPECT_TRUE(quiet.silenced);
  EXPECT_FALSE(quiet.beeped);
  EXPECT_EQ(ReadFile(bbs.out + "/lc.ANS"), ans);
  EXPECT_EQ(ReadFile(bbs.out + "/lc.ASC"), asc);
}

// Each failed check: one line that says what was wrong (the cause where it is known), no beep,
// no report made, and the exit code of the same run without --quiet (0, or 1 with --strict).
TEST(Quiet, EachFailedCheckIsOneLineNamingItsCause) {
  const std::string sep = kAppended;
  struct Case {
    const char* what;
    std::function<void(Bbs&, script::Settings&)> arrange;
    std::string line;  // '@' stands for the test's directory
  } cases[] = {
      {"no QUORL.CFG, no installation",
       [](Bbs& b, script::Settings&) { std::filesystem::remove(b.bin + "/QUORL.CFG"); },
       "QUORL: QUORL.CFG not found beside QUORL; run QUORLCFG there to create it "
       "[@/bin/QUORL.CFG]"},
      {"no QUORL.CFG in either place",
       [](Bbs& b, script::Settings& s) {
         std::filesystem::remove(b.bin + "/QUORL.CFG");
         s.configDirectory = b.root + "/etc";
       },
       "QUORL: QUORL.CFG found neither beside QUORL (in @/bin/) nor in its installation's "
       "configuration directory; run QUORLCFG there to create it [@/etc" +
           sep + "QUORL.CFG]"},
      {"no report named", [](Bbs&, script::Settings& s) { s.params.clear(); },
       "QUORL: no report named: give its path without extension, as in QUORL [OPTION]... "
       "REPORT (see QUORL --help)"},
      {"an extension", [](Bbs& b, script::Settings& s) { s.params = {b.out + "/lc.txt"}; },
       "QUORL: the report is named with an extension (.txt); give its path without one: QUORL "
       "adds .ANS and .ASC [@/out/lc.txt]"},
      {"RA unset", [](Bbs&, script::Settings& s) { s.env.erase("RA"); },
       "QUORL: RA is not set, so lastcall.bbs was looked for in " + sep + " [" + sep +
           "lastcall.bbs]"},
      {"RA names no directory",
       [](Bbs& b, script::Settings& s) { s.env["RA"] = b.root + "/nowhere"; },
       "QUORL: the BBS directory @/nowhere (RA) does not exist [@/nowhere" + sep + "lastcall.bbs]"},
      {"no lastcall.bbs in RA", [](Bbs& b, script::Settings& s) { s.env["RA"] = b.out + "/"; },
       "QUORL: lastcall.bbs not found in the BBS directory @/out (RA) [@/out/lastcall.bbs]"},
      {"a report directory that does not exist",
       [](Bbs& b, script::Settings& s) { s.params = {b.root + "/txt/lc"}; },
       "QUORL: the report directory @/txt does not exist [@/txt/lc.ANS/ASC]"},
      {"a report path without a file name",
       [](Bbs& b, script::Settings& s) { s.params = {b.out + "/"}; },
       "QUORL: the report's path names no file, only a directory [@/out/.ANS/ASC]"},
      {"a report path too long for its names",
       [](Bbs&, script::Settings& s) { s.params = {std::string(253, 'x')}; },
       // The item as the screen has it, cut to a text's 255 characters.
       "QUORL: the report's path is too long [" +
           (std::string(253, 'x') + ".ANS/ASC").substr(0, 255) + "]"},
#ifdef _WIN32
      {"a device's name", [](Bbs&, script::Settings& s) { s.params = {"NUL"}; },
       "QUORL: the report's name names a device, not a file [NUL.ANS/ASC]"},
      {"a wildcard", [](Bbs&, script::Settings& s) { s.params = {"a*b"}; },
       "QUORL: the report's name holds a character no file name may have [a*b.ANS/ASC]"},
#else
      {"a report that is a FIFO",
       [](Bbs& b, script::Settings&) { ASSERT_EQ(mkfifo((b.out + "/lc.ASC").c_str(), 0644), 0); },
       "QUORL: the report @/out/lc.ASC is no file (a device, a FIFO or a socket) "
       "[@/out/lc.ANS/ASC]"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool strict : {false, true}) {
      Bbs bbs;
      script::Settings settings = bbs.settings;
      c.arrange(bbs, settings);
      if (strict) settings.params.insert(settings.params.begin(), "--strict");
      const auto before = Snapshot(bbs.dir.path());
      Outcome loud = RunQuorl(settings, false);
      EXPECT_EQ(loud.standardError, "") << "without --quiet the screen says it";
      EXPECT_TRUE(loud.beeped);
      Outcome quiet = RunQuorl(settings, true);
      EXPECT_EQ(quiet.exitCode, strict ? 1 : 0);
      EXPECT_EQ(quiet.exitCode, loud.exitCode);
      std::string line = c.line;
      for (std::size_t at; (at = line.find('@')) != std::string::npos;) {
        line.replace(at, 1, bbs.root);
      }
      EXPECT_EQ(quiet.standardError, line + "\n");
      EXPECT_FALSE(quiet.beeped);
      EXPECT_EQ(Snapshot(bbs.dir.path()), before) << "a failed check makes no file";
    }
  }
}

#ifndef _WIN32
// The rule for links and the lock: a check refused at another user's link is one line naming
// the link and its owner; QUORL.CFG passed over for such a link one line, the run going on; what
// stands in the lock file's way one line. Each also in the exit code the run gives without.
TEST(Quiet, AnotherUsersLinkOrALockInTheWayIsOneLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's names";
  auto foreignLink = [](const std::string& target, const std::string& link) {
    std::filesystem::remove_all(link);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
  };
  struct Case {
    const char* what;
    std::function<void(Bbs&, script::Settings&)> arrange;
    std::string line;  // '@' stands for the test's directory
    bool runs = false;
  } cases[] = {
      {"the report directory another user's link",
       [&](Bbs& b, script::Settings&) {
         std::filesystem::create_directories(b.root + "/elsewhere");
         foreignLink(b.root + "/elsewhere", b.out);
       },
       "QUORL: reached through @/out, a link that user 1234 made and this run does not follow "
       "[@/out/lc.ANS/ASC]"},
      {"lastcall.bbs another user's link",
       [&](Bbs& b, script::Settings&) {
         std::filesystem::rename(b.bbs + "/lastcall.bbs", b.root + "/callers");
         foreignLink(b.root + "/callers", b.bbs + "/lastcall.bbs");
       },
       "QUORL: reached through @/bbs/lastcall.bbs, a link that user 1234 made and this run does "
       "not follow [@/bbs/lastcall.bbs]"},
      {"the lock file's name taken",
       [](Bbs& b, script::Settings&) {
         std::filesystem::create_directories(b.out + "/.quorl-lock");
         WriteFile(b.out + "/.quorl-lock/theirs", "kept");
         ASSERT_EQ(::chown((b.out + "/.quorl-lock").c_str(), 1234, 1234), 0);
       },
       "QUORL: something of user 1234's stands under the lock file's name, which this run may "
       "not take away, so no run may write here [@/out/.quorl-lock]"},
      {"QUORL.CFG another user's link, the installed one read",
       [&](Bbs& b, script::Settings& s) {
         std::filesystem::create_directories(b.root + "/etc");
         WriteFile(b.root + "/etc/QUORL.CFG", kDefaultConfig);
         s.configDirectory = b.root + "/etc";
         std::filesystem::rename(b.bin + "/QUORL.CFG", b.root + "/colours");
         foreignLink(b.root + "/colours", b.bin + "/QUORL.CFG");
       },
       "QUORL: Link of user 1234 not followed [@/bin/QUORL.CFG]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool strict : {false, true}) {
      Bbs bbs;
      script::Settings settings = bbs.settings;
      c.arrange(bbs, settings);
      if (strict) settings.params.insert(settings.params.begin(), "--strict");
      Outcome loud = RunQuorl(settings, false);
      Outcome quiet = RunQuorl(settings, true);
      EXPECT_EQ(quiet.exitCode, c.runs || !strict ? 0 : 1);
      EXPECT_EQ(quiet.exitCode, loud.exitCode);
      std::string line = c.line;
      for (std::size_t at; (at = line.find('@')) != std::string::npos;) {
        line.replace(at, 1, bbs.root);
      }
      EXPECT_EQ(quiet.standardError, line + "\n");
      EXPECT_FALSE(quiet.beeped);
    }
  }
}
#endif

// A cause the file layer gives: a file that is there but may not be read, a directory no file
// can be made in.
TEST(Quiet, AFileThatCannotBeReadOrMadeSaysWhy) {
  {
    Bbs bbs;
    // Refused at the check's probe and again at the look for why.
    Outcome o = RunWithFaults(bbs.settings, [] {
      script::FailFileOp(pc::FileOp::Open, "QUORL.CFG", pc::kAccessDenied);
      script::FailFileOp(pc::FileOp::Open, "QUORL.CFG", pc::kAccessDenied);
    });
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.standardError,
              "QUORL: QUORL.CFG cannot be read (permission denied) [" + bbs.bin + "/QUORL.CFG]\n");
  }
  {
    Bbs bbs;
    Outcome o = RunWithFaults(bbs.settings, [] {
      script::FailFileOp(pc::FileOp::Open, "lastcall.bbs", pc::kAccessDenied);
    });
    EXPECT_EQ(o.standardError, "QUORL: lastcall.bbs cannot be read (permission denied) [" +
                                   bbs.bbs + kAppended + "lastcall.bbs]\n");
  }
  {
    Bbs bbs;
    Outcome o = RunWithFaults(
        bbs.settings, [] { script::FailFileOp(pc::FileOp::CreateNew, "$$$", pc::kAccessDenied); });
    EXPECT_EQ(o.standardError, "QUORL: no file can be made in the report directory " + bbs.out +
                                   " (permission denied) [" + bbs.out + "/lc.ANS/ASC]\n");
  }
}

// Records left out: the bulletin of the rest, one line per kind in the words of the screen's
// line, exit code 0.
TEST(Quiet, RecordsLeftOutAreOneLineEach) {
  Bbs bbs;
  std::string impossible = Record({.line = 9});
  impossible[1] = static_cast<char>(200);
  WriteFile(bbs.bbs + "/lastcall.bbs",
            Record(Caller{}) + impossible + Record(Caller{}) + std::string(20, 'x'));
  Outcome o = RunQuorl(bbs.settings, true);
  EXPECT_EQ(o.exitCode, 0);
  const std::string file = bbs.bbs + kAppended + "lastcall.bbs";
  EXPECT_EQ(o.standardError, "QUORL: 1 damaged record left out (at offset 118) [" + file +
                                 "]\n"
                                 "QUORL: Partial record left out (20 bytes at offset 354) [" +
                                 file + "]\n");
  EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).back(), "        Total Callers :   2");
}

// The caller file's other troubles in the same form: a crashed node's fragment, a tear not
// located exactly, another BBS's file (whose bulletin is kept), with the exit codes of a loud
// run.
TEST(Quiet, TheCallerFilesTearsAndStrangersAreOneLineEach) {
  const std::string two = Record(Caller{}) + Record({.line = 2});
  std::string stranger;
  for (int i = 0; i < 8; ++i) stranger += std::string(118, 'q');
  struct Case {
    const char* what;
    std::string content;
    std::string said;  // before " [file]"
  } cases[] = {
      {"a fragment", two + Record({}).substr(0, 40) + two,
       "QUORL: Fragment of 40 bytes left out (at offset 236)"},
      {"a fragment and a rest", two + Record({}).substr(0, 40) + two + Record({}).substr(0, 9),
       "QUORL: Tear not located exactly: 285 bytes left out (from offset 236)"},
      {"another BBS's file", stranger, "QUORL: Bulletin kept: no 118-byte caller records in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", c.content);
    const Outcome loud = RunQuorl(bbs.settings, false);
    const Outcome o = RunQuorl(bbs.settings, true);
    EXPECT_EQ(o.exitCode, loud.exitCode);
    EXPECT_EQ(o.standardError, c.said + " [" + bbs.bbs + kAppended + "lastcall.bbs]\n");
    EXPECT_FALSE(o.beeped);
  }
}

// A web copy that cannot be made: its run-time error as the one line, the reports and the JSON
// written all the same, the exit code the error's.
TEST(Quiet, AFailedWebCopyIsOneLineAndTheBulletinIsWritten) {
  Bbs bbs;
  script::Settings settings = bbs.settings;
  settings.params.insert(settings.params.begin(),
                         {"--html=" + bbs.out + "/lc.html", "--json=" + bbs.out + "/lc.json"});
  Outcome o = RunWithFaults(settings, [] {
    LeaveCallerFileAlone(pc::script::Current());
    script::FailFileOp(pc::FileOp::CreateNew, "lc.html", pc::kAccessDenied);
  });
  EXPECT_EQ(o.exitCode, 5);
  EXPECT_EQ(o.standardError.rfind("QUORL: Runtime error 005 at WriteWebCopy (", 0), 0u)
      << o.standardError;
  EXPECT_NE(o.standardError.find(") [" + bbs.out + "/lc.html]\n"), std::string::npos)
      << o.standardError;
  EXPECT_EQ(std::count(o.standardError.begin(), o.standardError.end(), '\n'), 1);
  EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).back(), "        Total Callers :   2");
  EXPECT_TRUE(std::filesystem::exists(bbs.out + "/lc.json"));
  EXPECT_FALSE(std::filesystem::exists(bbs.out + "/lc.html"));
}

// A run-time error: its number, step and file on one line, with what the number means; the exit
// code is the number, as without --quiet.
TEST(Quiet, ARunTimeErrorIsOneLineWithItsNumberStepAndFile) {
  {
    Bbs bbs;
    WriteFile(bbs.bin + "/QUORL.CFG", kDefaultConfig.substr(0, 17));
    Outcome o = RunQuorl(bbs.settings, true);
    EXPECT_EQ(o.exitCode, 100);
    EXPECT_EQ(o.standardError,
              "QUORL: Runtime error 100 at ReadReportColours (the file ends too early) [" +
                  bbs.bin + "/QUORL.CFG]\n");
    EXPECT_FALSE(std::filesystem::exists(bbs.out + "/lc.ANS"));
  }
  {
    Bbs bbs;
    Outcome o = RunWithFaults(bbs.settings, [] { script::SetDiskFree(100); });
    ASSERT_EQ(o.exitCode, 101);
    EXPECT_EQ(o.standardError.rfind("QUORL: Runtime error 101 at ", 0), 0u) << o.standardError;
    EXPECT_NE(o.standardError.find(" (the disk is full) [" + bbs.out + "/"), std::string::npos)
        << o.standardError;
    EXPECT_EQ(std::count(o.standardError.begin(), o.standardError.end(), '\n'), 1);
  }
}

#ifndef _WIN32
// A path's control bytes cannot steer the terminal or the journal the line goes to.
TEST(Quiet, ControlBytesOfAPathShowAsQuestionMarks) {
  Bbs bbs;
  bbs.settings.env["RA"] = bbs.root + "/no\x1b[2J\nwhere";
  Outcome o = RunQuorl(bbs.settings, true);
  EXPECT_EQ(o.standardError, "QUORL: the BBS directory " + bbs.root +
                                 "/no?[2J?where (RA) does not exist [" + bbs.root +
                                 "/no?[2J?where" + kAppended + "lastcall.bbs]\n");
}
#endif

}  // namespace

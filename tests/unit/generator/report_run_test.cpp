// The report run on the scripted machine with real files: its status lines, both reports, a
// record still being written, failures that keep the old reports, and the paths it shows.
#include "generator/report_run.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "common/configuration_lookup.h"
#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/run_fixture.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"

namespace {

using namespace run_test;

int RunQuorl(const pc::script::Settings& settings, const std::function<void()>& faults = nullptr) {
  LeaveCallerFileAlone(settings);
  pc::script::Reset(settings);
  if (faults) faults();
  pc::SetCursorType(0x20, 0x00);
  return pc::script::Run([] {
    DetectEnvironment();
    RunGenerator();
  });
}

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The status lines of a complete run, in order, from row 5 on with an empty row after each.
std::vector<Row> StatusLines(const Bbs& bbs, const std::string& shownBase) {
  const std::string root = bbs.root;
  return {Item("Reading [", root + "/bin/QUORL.CFG"),
          Item("Reading [", root + "/bbs" + kAppended + "lastcall.bbs"),
          Item("Writing [", shownBase + ".ANS"), Item("Writing [", shownBase + ".ASC"),
          Status("Quorlist v1.0 finished.")};
}

// No beep; the delays, if any, `waitedMs` in all.
void ExpectCompleteRun(const Bbs& bbs, const std::string& shownBase, int waitedMs = 0) {
  std::map<int, Row> rows;
  std::vector<Row> lines = StatusLines(bbs, shownBase);
  for (std::size_t i = 0; i < lines.size(); ++i) rows[5 + 2 * static_cast<int>(i)] = lines[i];
  ExpectScreen("Detected: Dos Version 6.22", rows);
  EXPECT_EQ(pc::script::Cursor().row, 15);
  EXPECT_EQ(pc::script::Cursor().column, 1);
  EXPECT_FALSE(pc::script::Cursor().hidden);
  int waited = 0;
  for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
    EXPECT_EQ(e.kind, pc::script::SpeakerEvent::Wait) << "no beep";
    waited += e.value;
  }
  EXPECT_EQ(waited, waitedMs);
}

TEST(ReportRun, SuccessfulRunShowsItsStepsAndWritesBothReports) {
  Bbs bbs;
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  ExpectCompleteRun(bbs, bbs.out + "/lc");

  // Created under the name as typed, and nothing else left beside them.
  EXPECT_EQ(Names(bbs.out), (std::set<std::string>{"lc.ANS", "lc.ASC"}));
  std::string ansi = ReadFile(bbs.out + "/lc.ANS"), plain = ReadFile(bbs.out + "/lc.ASC");
  std::vector<std::string> plainLines = Lines(plain), ansiLines = Lines(ansi);
  ASSERT_EQ(plainLines.size(), 12u);
  EXPECT_EQ(ansiLines.size(), plainLines.size() + 1);
  EXPECT_EQ(plain.find('\x1B'), std::string::npos);
  EXPECT_EQ(plainLines[4].substr(0, 31), " 1    User Name                ");
  EXPECT_EQ(plainLines[5].substr(0, 38), " 2    Second Caller" + std::string(13, ' ') + "28800 ");
  EXPECT_EQ(plainLines[8], " Callers at 14400 Bps :   1");
  EXPECT_EQ(plainLines[9], " Callers at 28800 Bps :   1");
  EXPECT_EQ(plainLines[11], "        Total Callers :   2");
}

TEST(ReportRun, ParameterWithoutDirectoryWritesIntoTheCurrentDirectory) {
  Bbs bbs;
  std::filesystem::current_path(bbs.out);  // TempDir goes back when it ends
  bbs.settings.params = {"lc"};
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  ExpectCompleteRun(bbs, "lc");
  EXPECT_EQ(Names(bbs.out), (std::set<std::string>{"lc.ANS", "lc.ASC"}));
}

// The longest report path the checks accept leaves little room for the temporary names beside
// the reports; the run must still write them.
TEST(ReportRun, LongestAcceptedReportPathIsWritten) {
  Bbs bbs;
  const std::string directory = bbs.out + "/" + std::string(247 - bbs.out.size(), 'd');
  std::filesystem::create_directories(directory);
  bbs.settings.params = {directory + "/lc"};
  ASSERT_EQ(bbs.settings.params[0].size(), 251u);
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  EXPECT_EQ(Names(directory), (std::set<std::string>{"lc.ANS", "lc.ASC"}));
  EXPECT_EQ(Lines(ReadFile(directory + "/lc.ASC")).size(), 12u);
}

// Another node's record arrives while the run reads: completed after 200 ms it is in the
// bulletin; never completed, after about a second the bulletin is written from the whole
// records and one status line tells what was left out.
TEST(ReportRun, ARecordStillBeingWrittenIsAwaitedOrLeftOut) {
  for (bool completes : {true, false}) {
    SCOPED_TRACE(completes ? "completed after 200 ms" : "never completed");
    Bbs bbs;
    WriteFile(bbs.out + "/lc.ANS", "old ANSI bulletin\r\n");
    WriteFile(bbs.out + "/lc.ASC", "old plain bulletin\r\n");
    const std::string third = Record({.line = 3, .name = "Third Caller", .speed = 2400});
    const std::string caller = bbs.bbs + "/lastcall.bbs";
    std::ofstream(caller, std::ios::binary | std::ios::app) << third.substr(0, 40);
    bool grown = false;
    int exitCode = RunQuorl(bbs.settings, [&] {
      pc::script::OnDelay([&](int elapsed) {
        if (!completes || grown || elapsed < 200) return;
        std::ofstream(caller, std::ios::binary | std::ios::app) << third.substr(40);
        grown = true;
      });
    });
    pc::script::OnDelay(nullptr);
    int waited = 0;
    for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
      if (e.kind == pc::script::SpeakerEvent::Wait) waited += e.value;
    }
    if (completes) {
      EXPECT_EQ(exitCode, 0);
      EXPECT_GE(waited, 200);
      EXPECT_LT(waited, 1000);
      std::vector<std::string> lines = Lines(ReadFile(bbs.out + "/lc.ASC"));
      ASSERT_EQ(lines.size(), 14u);
      EXPECT_EQ(lines[6].substr(0, 38), " 3    Third Caller" + std::string(14, ' ') + " 2400 ");
      EXPECT_EQ(lines[13], "        Total Callers :   3");
      ExpectRow(13, Status("Quorlist v1.0 finished."));
    } else {
      EXPECT_EQ(exitCode, 0);
      EXPECT_GE(waited, 1000);
      EXPECT_LT(waited, 1100);
      std::vector<std::string> lines = Lines(ReadFile(bbs.out + "/lc.ASC"));
      ASSERT_EQ(lines.size(), 12u);
      EXPECT_EQ(lines[11], "        Total Callers :   2");
      // Longer than a row with this path: it goes on in the next.
      EXPECT_EQ(pc::script::RowText(9) + pc::script::RowTextTrimmed(10),
                Joined(Item("Partial record left out (40 bytes at offset 236) of [",
                            bbs.bbs + kAppended + "lastcall.bbs")));
      ExpectRow(16, Status("Quorlist v1.0 finished."));
      EXPECT_EQ(pc::script::RowTextTrimmed(17), "");
      EXPECT_EQ(pc::script::Cursor().row, 18) << "the long line took two rows";
    }
  }
}

// A damaged lastcall.bbs keeps the bulletin going: each kind of damage gets one status line
// below the "Reading [" line of the file, naming it, and the run finishes with exit code 0. A
// fragment with records after it is no record being written: nothing waits for it.
TEST(ReportRun, ADamagedCallerFileIsToldAndTheRunFinishes) {
  const std::string two = Record(Caller{}) + Record({.line = 2, .name = "Second Caller"});
  // Each record 118 bytes: the offsets below count them.
  auto impossible = [] {
    std::string r = Record({.line = 9});
    r[1] = static_cast<char>(200);  // a name of 200 characters in a field of 71
    return r;
  };
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> told;  // the labels, in order
    unsigned shown;                 // callers in the bulletin, all at 14400
    bool waits;                     // for the rest of a record being written
  } cases[] = {
      {.what = "a partial record",
       .content = two + std::string(117, 'x'),
       .told = {"Partial record left out (117 bytes at offset 236) of ["},
       .shown = 2,
       .waits = true},
      {.what = "a partial record of one byte",
       .content = two + "x",
       .told = {"Partial record left out (1 byte at offset 236) of ["},
       .shown = 2,
       .waits = true},
      {.what = "one impossible record",
       .content = impossible() + two,
       .told = {"1 damaged record left out (at offset 0) of ["},
       .shown = 2,
       .waits = false},
      {.what = "impossible records",
       .content = two + impossible() + Record({}) + impossible(),
       .told = {"2 damaged records left out (first at offset 236) of ["},
       .shown = 3,
       .waits = false},
      {.what = "both",
       .content = two + impossible() + impossible() + impossible() + std::string(20, '\0'),
       .told = {"3 damaged records left out (first at offset 236) of [",
                "Partial record left out (20 bytes at offset 590) of ["},
       .shown = 2,
       .waits = true},
      {.what = "a crashed node's fragment, other nodes' records after it",
       .content = two + Record({.line = 3}).substr(0, 50) + two,
       .told = {"Fragment of 50 bytes left out (at offset 236) of ["},
       .shown = 4,
       .waits = false},
      {.what = "a fragment and a damaged record",
       .content = impossible() + two + Record({.line = 3}).substr(0, 1) + two,
       .told = {"1 damaged record left out (at offset 0) of [",
                "Fragment of 1 byte left out (at offset 354) of ["},
       .shown = 4,
       .waits = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    // A short RA, so that each line fits a row as with a BBS in /srv/bbs.
    std::filesystem::current_path(bbs.root);  // TempDir goes back when it ends
    bbs.settings.env["RA"] = "bbs";
    const std::string caller = "bbs" + kAppended + "lastcall.bbs";
    WriteFile(bbs.bbs + "/lastcall.bbs", c.content);
    EXPECT_EQ(RunQuorl(bbs.settings), 0);

    std::vector<Row> lines = {Item("Reading [", bbs.bin + "/QUORL.CFG"), Item("Reading [", caller)};
    for (const std::string& label : c.told) lines.push_back(Item(label, caller));
    for (const Row& row :
         {Item("Writing [", bbs.out + "/lc.ANS"), Item("Writing [", bbs.out + "/lc.ASC"),
          Status("Quorlist v1.0 finished.")}) {
      lines.push_back(row);
    }
    std::map<int, Row> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) rows[5 + 2 * static_cast<int>(i)] = lines[i];
    ExpectScreen("Detected: Dos Version 6.22", rows);
    EXPECT_EQ(pc::script::Cursor().row, 5 + 2 * static_cast<int>(lines.size()));
    bool waited = false;
    for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
      EXPECT_EQ(e.kind, pc::script::SpeakerEvent::Wait) << "no beep";
      waited = true;
    }
    EXPECT_EQ(waited, c.waits);

    std::vector<std::string> plain = Lines(ReadFile(bbs.out + "/lc.ASC"));
    ASSERT_EQ(plain.size(), 4 + c.shown + 5);  // header, rows, statistics
    EXPECT_EQ(plain[4 + c.shown + 2], " Callers at 14400 Bps :   " + std::to_string(c.shown));
    EXPECT_EQ(plain.back(), "        Total Callers :   " + std::to_string(c.shown));
  }
}

// A fragment and then a rest at the end: the tear cannot be located exactly; the line says so,
// from where and how much was left out (longer than a row: it goes on in the next).
TEST(ReportRun, ATearNotLocatedExactlyIsTold) {
  Bbs bbs;
  std::filesystem::current_path(bbs.root);
  bbs.settings.env["RA"] = "bbs";
  const std::string caller = "bbs" + kAppended + "lastcall.bbs";
  const std::string two = Record(Caller{}) + Record({.line = 2, .name = "Second Caller"});
  WriteFile(bbs.bbs + "/lastcall.bbs",
            two + Record({.line = 3}).substr(0, 50) + two + Record({}).substr(0, 30));
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  EXPECT_EQ(
      pc::script::RowText(9) + pc::script::RowTextTrimmed(10),
      Joined(Item("Tear not located exactly: 316 bytes left out (from offset 236) of [", caller)));
  ExpectRow(12, Item("Writing [", bbs.out + "/lc.ANS"));
  EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).back(), "        Total Callers :   2");
  EXPECT_TRUE(pc::script::Speaker().empty()) << "nothing waited for";
}

// Another BBS's file under the name: the bulletin and the other outputs stay as they were, one
// line says why below the file's "Reading [" line, and the run finishes.
TEST(ReportRun, AnotherBbsesFileKeepsTheBulletin) {
  Bbs bbs;
  std::filesystem::current_path(bbs.root);
  bbs.settings.env["RA"] = "bbs";
  const std::string caller = "bbs" + kAppended + "lastcall.bbs";
  // Thirty 118-byte stretches of text where the length bytes fall: none a record of this BBS.
  std::string other;
  for (int i = 0; i < 30; ++i) other += std::string(118, static_cast<char>('a' + i % 26));
  WriteFile(bbs.bbs + "/lastcall.bbs", other);
  for (const char* name : {"/lc.ANS", "/lc.ASC", "/lc.html"}) {
    WriteFile(bbs.out + name, std::string("yesterday's") + name);
  }
  auto before = Snapshot(bbs.dir.path());
  bbs.settings.params.insert(bbs.settings.params.begin(), "--html=" + bbs.out + "/lc.html");
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  ExpectScreen("Detected: Dos Version 6.22",
               {{5, Item("Reading [", bbs.bin + "/QUORL.CFG")},
                {7, Item("Reading [", caller)},
                {9, Item("Bulletin kept: no 118-byte caller records in [", caller)},
                {11, Status("Quorlist v1.0 finished.")}});
  EXPECT_EQ(Snapshot(bbs.dir.path()), before);
}

// A file that goes on changing for more than the second of waiting is read as it stood, and a
// line says that callers may be missing.
TEST(ReportRun, AFileStillChangingIsToldAfterTheWait) {
  Bbs bbs;
  std::filesystem::current_path(bbs.root);
  bbs.settings.env["RA"] = "bbs";
  const std::string caller = "bbs" + kAppended + "lastcall.bbs";
  const std::string file = bbs.bbs + "/lastcall.bbs";
  int exitCode = RunQuorl(bbs.settings, [&] {
    WriteFile(file, Record({}));  // just now
    pc::script::OnDelay([file](int elapsed) {
      std::string callers;
      for (int i = 0; i <= elapsed / 20 % 3; ++i) callers += Record({});
      WriteFile(file, callers);
    });
  });
  pc::script::OnDelay(nullptr);
  EXPECT_EQ(exitCode, 0);
  ExpectRow(9, Item("Still changing when read, callers may be missing from [", caller));
  ExpectRow(11, Item("Writing [", bbs.out + "/lc.ANS"));
}

TEST(ReportRun, EmptyCallerFileGivesHeaderAndZeroTotal) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs", "");
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  // Watched for 0.2 s first: a BBS rewriting the file leaves it so for a moment.
  ExpectCompleteRun(bbs, bbs.out + "/lc", 200);
  std::vector<std::string> lines = Lines(ReadFile(bbs.out + "/lc.ASC"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "        Total Callers :   0");
  EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ANS")).size(), 9u);
}

struct FaultCase {
  const char* what;
  std::function<void(Bbs&)> arrange;  // files, before the run
  std::function<void()> inject;       // faults of the machine, once it is reset
  std::uint16_t error;
  int statusLines;  // shown before the failure; -1 where the buffering decides
  // The file the report names, under the root; empty where the buffering decides which.
  std::string file;
};

// Creations in the report directory: the probe of the checks, then the ANSI report's
// temporary file, then the plain one's.
constexpr int kProbeCreations = 1;

TEST(ReportRun, InputOutputFailuresEndWithTheRunTimeReportAndKeepTheOldReports) {
  const std::string config = std::string(kDefaultConfig);
  const FaultCase cases[] = {
      {.what = "QUORL.CFG of 17 bytes",
       .arrange = [&](Bbs& b) { WriteFile(b.bin + "/QUORL.CFG", config.substr(0, 17)); },
       .inject = nullptr,
       .error = 100,
       .statusLines = 1,
       .file = "/bin/QUORL.CFG"},
      {.what = "QUORL.CFG gone between its check and the read",
       .arrange = nullptr,
       .inject =
           [] { pc::script::FailFileOp(pc::FileOp::Open, "QUORL.CFG", pc::kFileNotFound, 1); },
       .error = 2,
       .statusLines = 1,
       .file = "/bin/QUORL.CFG"},
      {.what = "caller file unreadable",
       .arrange = nullptr,
       .inject =
           [] { pc::script::FailFileOp(pc::FileOp::Read, "lastcall.bbs", pc::kDriveNotReady); },
       .error = 152,
       .statusLines = 2,
       .file = "/bbs" + kAppended + "lastcall.bbs"},
      {.what = "lastcall.bbs gone between its check and the read",
       .arrange = nullptr,
       .inject =
           [] { pc::script::FailFileOp(pc::FileOp::Open, "lastcall.bbs", pc::kFileNotFound, 1); },
       .error = 2,
       .statusLines = 1,
       .file = "/bbs" + kAppended + "lastcall.bbs"},
      {.what = "ANSI report refused",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kAccessDenied,
                                    kProbeCreations);
           },
       .error = 5,
       .statusLines = 1,
       .file = "/out/lc.ANS"},
      {.what = "plain report refused after the ANSI one was begun",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kAccessDenied,
                                    kProbeCreations + 1);
           },
       .error = 5,
       .statusLines = 1,
       .file = "/out/lc.ASC"},
      {.what = "a read-only plain report is not replaced",
       .arrange =
           [](Bbs& b) {
             WriteFile(b.out + "/lc.ASC", "read-only plain bulletin\r\n");
             MakeReadOnly(b.out + "/lc.ASC");
           },
       .inject = nullptr,
       .error = 5,
       .statusLines = 1,
       .file = "/out/lc.ASC"},
      {.what = "disk full at once",
       .arrange = nullptr,
       .inject = [] { pc::script::SetDiskFree(0); },
       .error = 101,
       .statusLines = -1,
       .file = ""},
      {.what = "disk full part way",
       .arrange = nullptr,
       .inject = [] { pc::script::SetDiskFree(700); },
       .error = 101,
       .statusLines = -1,
       .file = ""},
      {.what = "read-only file system",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kWriteProtected,
                                    kProbeCreations);
           },
       .error = 150,
       .statusLines = 1,
       .file = "/out/lc.ANS"},
      {.what = "write-protected on writing",
       .arrange = nullptr,
       .inject = [] { pc::script::FailFileOp(pc::FileOp::Write, "/out/", pc::kWriteProtected); },
       .error = 150,
       .statusLines = -1,
       .file = ""},
  };
  for (const FaultCase& c : cases) {
    for (bool oldReports : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (oldReports ? ", with old reports" : ", first run"));
      Bbs bbs;
      if (oldReports) {
        WriteFile(bbs.out + "/lc.ANS", "old ANSI bulletin\r\n");
        WriteFile(bbs.out + "/lc.ASC", "old plain bulletin\r\n");
      }
      if (c.arrange) c.arrange(bbs);
      auto before = Snapshot(bbs.dir.path());

      EXPECT_EQ(RunQuorl(bbs.settings, c.inject), c.error);

      // The status lines up to the failure, then the run-time report at the next row.
      int errorRow = 0;
      for (int row = 5; row <= 25 && errorRow == 0; ++row) {
        if (pc::script::RowTextTrimmed(row).rfind("Runtime error ", 0) == 0) errorRow = row;
      }
      ASSERT_NE(errorRow, 0) << pc::script::Utf8Row(5);
      char expected[32];
      std::snprintf(expected, sizeof expected, "Runtime error %03u at ", c.error);
      // With a long temporary directory (Windows') the report goes on in the rows below.
      int lastRow = errorRow;
      std::string line = pc::script::RowText(errorRow);
      while (lastRow < 25 && pc::script::RowText(lastRow).back() != ' ') {
        line += pc::script::RowText(++lastRow);
      }
      line.erase(line.find_last_not_of(' ') + 1);
      EXPECT_EQ(line.substr(0, 21), expected);
      // The file it concerns, named as the status lines name it.
      auto endsWith = [&](const std::string& end) {
        return line.size() >= end.size() &&
               line.compare(line.size() - end.size(), end.size(), end) == 0;
      };
      if (!c.file.empty()) {
        EXPECT_TRUE(endsWith(" [" + bbs.root + c.file + "].")) << line;
      } else {
        EXPECT_TRUE(endsWith(" [" + bbs.out + "/lc.ANS].") ||
                    endsWith(" [" + bbs.out + "/lc.ASC].") ||
                    endsWith(" [" + bbs.out + "/lc.ANS/ASC]."))
            << line;
      }
      ASSERT_EQ((errorRow - 5) % 2, 0);
      int shown = (errorRow - 5) / 2;
      if (c.statusLines >= 0) {
        EXPECT_EQ(shown, c.statusLines);
      }
      std::vector<Row> lines = StatusLines(bbs, bbs.out + "/lc");
      ASSERT_LE(shown, 4);
      for (int i = 0; i < shown; ++i) ExpectRow(5 + 2 * i, lines[i]);
      for (int row = 6; row < errorRow; row += 2) EXPECT_EQ(pc::script::RowTextTrimmed(row), "");
      for (int row = lastRow + 1; row <= 25; ++row) {
        EXPECT_EQ(pc::script::RowTextTrimmed(row), "") << "row " << row;
      }
      EXPECT_EQ(pc::script::Cursor().row, lastRow + 1);
      EXPECT_EQ(pc::script::Cursor().column, 1);

      // Yesterday's reports as they were (or still none), and no temporary file anywhere.
      EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    }
  }
}

}  // namespace

namespace {

using namespace run_test;
using bulletin_test::Exists;

// Every "@" of the text replaced by the root.
std::string Replaced(std::string text, const std::string& by) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, by);
  return text;
}

// The status lines name each file as the file system does: on a file system that tells case
// apart, the report base as typed and the two files read under the names found on disk; each
// character in its code page 437 cell, "?" where it has none, a control byte as its glyph (as
// ESC always was). Where names ignore case, every path is upper-cased as on DOS.
TEST(ReportRun, StatusLinesShowPathsAsTheFileSystemNamesThem) {
  struct Case {
    const char* what;
    std::string reportDirectory;  // under the root, created; the base is it + "/" + baseName
    std::string baseName;
    std::string configOnDisk;  // QUORL.CFG's name beside the program
    std::string callerOnDisk;  // lastcall.bbs's name in the BBS directory
    bool namesIgnoreCase;
    // Expected items, with @ for the root, in code page 437.
    std::string config, caller, base;
    // Case variants found on disk and names that are no UTF-8: facts of a Linux file system.
    bool linuxOnly = false;
  } cases[] = {
      {.what = "mixed case, as typed and as found",
       .reportDirectory = "Out",
       .baseName = "Lc",
       .configOnDisk = "quorl.cfg",
       .callerOnDisk = "LastCall.BBS",
       .namesIgnoreCase = false,
       .config = "@/bin/quorl.cfg",
       .caller = "@/bbs/LastCall.BBS",
       .base = "@/Out/Lc",
       .linuxOnly = true},
      {.what = "an exact match wins over another case",
       .reportDirectory = "out",
       .baseName = "lc",
       .configOnDisk = "QUORL.CFG",
       .callerOnDisk = "lastcall.bbs",
       .namesIgnoreCase = false,
       .config = "@/bin/QUORL.CFG",
       .caller = "@/bbs/lastcall.bbs",
       .base = "@/out/lc"},
      {.what = "é and ü in their code page 437 cells",
       .reportDirectory = "Caf\xC3\xA9",
       .baseName = "M\xC3\xBCll",
       .configOnDisk = "QUORL.CFG",
       .callerOnDisk = "lastcall.bbs",
       .namesIgnoreCase = false,
       .config = "@/bin/QUORL.CFG",
       .caller = "@/bbs/lastcall.bbs",
       .base = "@/Caf\x82/M\x81ll"},
      {.what = "a character outside code page 437, and a byte that is not UTF-8",
       .reportDirectory = "\xE2\x82\xAC"
                          "50",  // the euro sign
       .baseName = "x\xFFy",
       .configOnDisk = "QUORL.CFG",
       .callerOnDisk = "lastcall.bbs",
       .namesIgnoreCase = false,
       .config = "@/bin/QUORL.CFG",
       .caller = "@/bbs/lastcall.bbs",
       .base = "@/?50/x?y",
       .linuxOnly = true},
      {.what = "control bytes as their glyphs: no beep, no line broken",
       .reportDirectory = "a\ab\bc\rd\ne\x1b[2Jf\tg\x7f",
       .baseName = "Lc",
       .configOnDisk = "QUORL.CFG",
       .callerOnDisk = "lastcall.bbs",
       .namesIgnoreCase = false,
       .config = "@/bin/QUORL.CFG",
       .caller = "@/bbs/lastcall.bbs",
       .base = "@/a\ab\bc\rd\ne\x1b[2Jf\tg\x7f/Lc",
       .linuxOnly = true},
      {.what = "names that ignore case: upper-cased, as on DOS",
       .reportDirectory = "Caf\xC3\xA9",
       .baseName = "Lc",
       .configOnDisk = "quorl.cfg",
       .callerOnDisk = "LastCall.bbs",
       .namesIgnoreCase = true,
       .config = "@/BIN/QUORL.CFG",
       .caller = "@/BBS/LASTCALL.BBS",
       .base = "@/CAF\x82/LC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    if (c.linuxOnly && !kLinuxFileSystem) continue;
    const std::string directory = bbs.root + "/" + c.reportDirectory;
    std::filesystem::create_directories(HostPath(directory));
    std::filesystem::rename(bbs.bin + "/QUORL.CFG", bbs.bin + "/" + c.configOnDisk);
    std::filesystem::rename(bbs.bbs + "/lastcall.bbs", bbs.bbs + "/" + c.callerOnDisk);
    bbs.settings.params = {directory + "/" + c.baseName};
    bbs.settings.namesIgnoreCase = c.namesIgnoreCase;

    EXPECT_EQ(RunQuorl(bbs.settings), 0);

    // The root is ASCII; upper-cased with the rest where names ignore case.
    const std::string root = c.namesIgnoreCase ? Upper(bbs.root) : bbs.root;
    auto item = [&](const std::string& text) { return Replaced(text, root); };
    ExpectRow(5, Item("Reading [", item(c.config)));
    // The separator QUORL puts between RA and the caller file's name.
    std::string caller = c.caller;
    caller.replace(caller.rfind('/'), 1, kAppended);
    ExpectRow(7, Item("Reading [", item(caller)));
    ExpectRow(9, Item("Writing [", item(c.base) + ".ANS"));
    ExpectRow(11, Item("Writing [", item(c.base) + ".ASC"));
    ExpectRow(13, Status("Quorlist v1.0 finished."));
    EXPECT_TRUE(pc::script::Speaker().empty());
    EXPECT_EQ(pc::script::Cursor().row, 15);
    // The reports themselves under the names as typed.
    EXPECT_TRUE(Exists(directory + "/" + c.baseName + ".ANS"));
    EXPECT_TRUE(Exists(directory + "/" + c.baseName + ".ASC"));
  }
}

// A file that is not found is named as it was looked for.
TEST(ReportRun, AMissingFileIsNamedAsLookedFor) {
  for (bool ignoreCase : {false, true}) {
    Bbs bbs;
    bbs.settings.env["RA"] = bbs.root + "/Nowhere/B\xC3\xA9";
    bbs.settings.namesIgnoreCase = ignoreCase;
    EXPECT_EQ(RunQuorl(bbs.settings), 0);
    std::string shown = bbs.root + "/Nowhere/B\x82" + kAppended + "lastcall.bbs";
    EXPECT_EQ(pc::script::RowTextTrimmed(5),
              Joined(Item("Unable to open [", ignoreCase ? Upper(shown) : shown)));
  }
}

// QUORL.CFG beside the program wins; without it, the installation's configuration directory
// serves; the "Reading [" line names the one read, and the lookup QUORLCFG shares gives the same.
// Reached through another user's link (to a file only root may read), QUORL.CFG beside the
// program counts as not there: a line names the link, and the search goes on.
TEST(ReportRun, QuorlCfgBesideTheProgramThenInTheConfigurationDirectory) {
  struct Case {
    const char* what;
    bool beside, installed;
    bool configDirectoryKnown;
    const char* read;  // "bin", "etc", or nullptr for "not found"
    bool besideIsForeignLink = false;
  } cases[] = {
      {.what = "beside the program another user's link, and installed",
       .beside = false,
       .installed = true,
       .configDirectoryKnown = true,
       .read = "etc",
       .besideIsForeignLink = true},
      {.what = "beside the program only",
       .beside = true,
       .installed = false,
       .configDirectoryKnown = true,
       .read = "bin"},
      {.what = "in both: the one beside the program",
       .beside = true,
       .installed = true,
       .configDirectoryKnown = true,
       .read = "bin"},
      {.what = "in the configuration directory only",
       .beside = false,
       .installed = true,
       .configDirectoryKnown = true,
       .read = "etc"},
      {.what = "in neither",
       .beside = false,
       .installed = false,
       .configDirectoryKnown = true,
       .read = nullptr},
      {.what = "no configuration directory known",
       .beside = false,
       .installed = true,
       .configDirectoryKnown = false,
       .read = nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    const std::string etc = bbs.root + "/etc/quorl";
    std::filesystem::create_directories(etc);
    // Tell the two apart by their first colour.
    std::string other = kDefaultConfig;
    other[0] = '\x02';
    if (!c.beside) std::filesystem::remove(bbs.bin + "/QUORL.CFG");
    if (c.installed) WriteFile(etc + "/QUORL.CFG", other);
    if (c.configDirectoryKnown) bbs.settings.configDirectory = etc;
    int row = 5;
    if (c.besideIsForeignLink) {
#ifdef _WIN32
      continue;  // a user's links need privileges there
#else
      if (::geteuid() != 0) continue;
      std::filesystem::create_directories(bbs.root + "/secret");
      WriteFile(bbs.root + "/secret/colours", std::string(18, '\x04'));
      ::chmod((bbs.root + "/secret").c_str(), 0700);
      ASSERT_EQ(::symlink((bbs.root + "/secret/colours").c_str(), (bbs.bin + "/QUORL.CFG").c_str()),
                0);
      ASSERT_EQ(::lchown((bbs.bin + "/QUORL.CFG").c_str(), 1234, 1234), 0);
#endif
    }

    EXPECT_EQ(RunQuorl(bbs.settings), 0);
    if (c.besideIsForeignLink) {
      ExpectRow(row, Item("Link of user 1234 not followed [", bbs.bin + "/QUORL.CFG"));
      row += 2;
    }

    if (c.read == nullptr) {
      ExpectRow(5, Headline("QUORL.CFG not found."));
      EXPECT_FALSE(Exists(bbs.out + "/lc.ANS"));
      pc::script::Reset(bbs.settings);
      EXPECT_EQ(FindConfiguration(), "");  // what QUORLCFG asks too
      continue;
    }
    bool fromEtc = std::string(c.read) == "etc";
    // The configuration directory gets the file system's separator, the program's has its own.
    const std::string read = (fromEtc ? etc + kAppended : bbs.bin + "/") + "QUORL.CFG";
    ExpectRow(row, Item("Reading [", read));
    ExpectRow(row + 8, Status("Quorlist v1.0 finished."));
    const std::string ruleSwitch = fromEtc ? "\x1b[0;32;40m" : "\x1b[1;37;40m";
    EXPECT_NE(ReadFile(bbs.out + "/lc.ANS").find(ruleSwitch + std::string(76, '\xCD')),
              std::string::npos);
    pc::script::Reset(bbs.settings);
    EXPECT_EQ(FindConfiguration(), read);
  }
}

// Files QUORL only reads need only read access: as a user who may read QUORL.CFG and
// lastcall.bbs but not write them the run completes; a file that may not be read at all is
// still missing to the checks.
TEST(ReportRun, FilesThatAreOnlyReadNeedOnlyReadAccess) {
  struct Case {
    const char* what;
    bool readOnly;           // both files without any write permission
    const char* unreadable;  // the name an open is refused for, or nullptr
    std::uint16_t exitCode;
    const char* line5;  // "passes", "config" or "caller"
  } cases[] = {
      {.what = "both read-only",
       .readOnly = true,
       .unreadable = nullptr,
       .exitCode = 0,
       .line5 = "passes"},
      {.what = "QUORL.CFG unreadable",
       .readOnly = false,
       .unreadable = "QUORL.CFG",
       .exitCode = 0,
       .line5 = "config"},
      {.what = "lastcall.bbs unreadable",
       .readOnly = true,
       .unreadable = "lastcall.bbs",
       .exitCode = 0,
       .line5 = "caller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    if (c.readOnly) {
      MakeReadOnly(bbs.bin + "/QUORL.CFG");
      MakeReadOnly(bbs.bbs + "/lastcall.bbs");
    }
    EXPECT_EQ(RunQuorl(bbs.settings,
                       [&] {
                         if (c.unreadable) {
                           pc::script::FailFileOp(pc::FileOp::Open, c.unreadable,
                                                  pc::kAccessDenied);
                         }
                       }),
              c.exitCode);
    const std::string line5 = c.line5;
    if (line5 == "passes") {
      ExpectCompleteRun(bbs, bbs.out + "/lc");
      EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).size(), 12u);
    } else if (line5 == "config") {
      ExpectRow(5, Headline("QUORL.CFG not found."));
    } else {
      EXPECT_EQ(pc::script::RowTextTrimmed(5),
                Joined(Item("Unable to open [", bbs.bbs + kAppended + "lastcall.bbs")));
    }
    if (line5 != "passes") {
      EXPECT_FALSE(Exists(bbs.out + "/lc.ANS"));
    }
  }
}

}  // namespace

#include "generator/report_run.h"

#include <cstdio>
#include <functional>
#include <set>

#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/run_fixture.h"
#include "platform/dos_files.h"
#include "platform/pc.h"

namespace {

using namespace run_test;

int RunQuorl(const pc::script::Settings& settings, const std::function<void()>& faults = nullptr) {
  pc::script::Reset(settings);
  if (faults) faults();
  pc::SetCursorType(0x20, 0x00);
  return pc::script::Run([] {
    DetectEnvironment();
    RunGenerator();
  });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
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
  const std::string root = Upper(bbs.root);
  return {Item("Reading [", root + "/BIN/QUORL.CFG"), Item("Reading [", root + "/BBS/LASTCALL.BBS"),
          Item("Writing [", shownBase + ".ANS"), Item("Writing [", shownBase + ".ASC"),
          Status("Quorlist v1.0 finished.")};
}

void ExpectCompleteRun(const Bbs& bbs, const std::string& shownBase) {
  std::map<int, Row> rows;
  std::vector<Row> lines = StatusLines(bbs, shownBase);
  for (std::size_t i = 0; i < lines.size(); ++i) rows[5 + 2 * static_cast<int>(i)] = lines[i];
  ExpectScreen("Detected: Dos Version 6.22", rows);
  EXPECT_EQ(pc::script::Cursor().row, 15);
  EXPECT_EQ(pc::script::Cursor().column, 1);
  EXPECT_FALSE(pc::script::Cursor().hidden);
  EXPECT_TRUE(pc::script::Speaker().empty());
}

TEST(ReportRun, SuccessfulRunShowsItsStepsAndWritesBothReports) {
  Bbs bbs;
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  ExpectCompleteRun(bbs, Upper(bbs.out) + "/LC");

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
  ExpectCompleteRun(bbs, "LC");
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

TEST(ReportRun, EmptyCallerFileGivesHeaderAndZeroTotal) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs", "");
  EXPECT_EQ(RunQuorl(bbs.settings), 0);
  ExpectCompleteRun(bbs, Upper(bbs.out) + "/LC");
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
       .statusLines = 1},
      {.what = "QUORL.CFG gone between its check and the read",
       .arrange = nullptr,
       .inject =
           [] { pc::script::FailFileOp(pc::FileOp::Open, "QUORL.CFG", pc::kFileNotFound, 1); },
       .error = 2,
       .statusLines = 1},
      {.what = "caller file cut inside its third record",
       .arrange =
           [](Bbs& b) {
             WriteFile(b.bbs + "/lastcall.bbs",
                       ReadFile(b.bbs + "/lastcall.bbs") + std::string(50, 'x'));
           },
       .inject = nullptr,
       .error = 100,
       .statusLines = 2},
      {.what = "lastcall.bbs gone between its check and the read",
       .arrange = nullptr,
       .inject =
           [] { pc::script::FailFileOp(pc::FileOp::Open, "lastcall.bbs", pc::kFileNotFound, 1); },
       .error = 2,
       .statusLines = 1},
      {.what = "ANSI report refused",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kAccessDenied,
                                    kProbeCreations);
           },
       .error = 5,
       .statusLines = 1},
      {.what = "plain report refused after the ANSI one was begun",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kAccessDenied,
                                    kProbeCreations + 1);
           },
       .error = 5,
       .statusLines = 1},
      {.what = "a read-only plain report is not replaced",
       .arrange =
           [](Bbs& b) {
             WriteFile(b.out + "/lc.ASC", "read-only plain bulletin\r\n");
             MakeReadOnly(b.out + "/lc.ASC");
           },
       .inject = nullptr,
       .error = 5,
       .statusLines = 1},
      {.what = "disk full at once",
       .arrange = nullptr,
       .inject = [] { pc::script::SetDiskFree(0); },
       .error = 101,
       .statusLines = -1},
      {.what = "disk full part way",
       .arrange = nullptr,
       .inject = [] { pc::script::SetDiskFree(700); },
       .error = 101,
       .statusLines = -1},
      {.what = "read-only file system",
       .arrange = nullptr,
       .inject =
           [] {
             pc::script::FailFileOp(pc::FileOp::CreateNew, "/out/", pc::kWriteProtected,
                                    kProbeCreations);
           },
       .error = 150,
       .statusLines = 1},
      {.what = "write-protected on writing",
       .arrange = nullptr,
       .inject = [] { pc::script::FailFileOp(pc::FileOp::Write, "/out/", pc::kWriteProtected); },
       .error = 150,
       .statusLines = -1},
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
      std::string line = pc::script::RowTextTrimmed(errorRow);
      EXPECT_EQ(line.substr(0, 21), expected);
      EXPECT_GT(line.size(), 22u);
      EXPECT_EQ(line.back(), '.');
      ASSERT_EQ((errorRow - 5) % 2, 0);
      int shown = (errorRow - 5) / 2;
      if (c.statusLines >= 0) {
        EXPECT_EQ(shown, c.statusLines);
      }
      std::vector<Row> lines = StatusLines(bbs, Upper(bbs.out) + "/LC");
      ASSERT_LE(shown, 4);
      for (int i = 0; i < shown; ++i) ExpectRow(5 + 2 * i, lines[i]);
      for (int row = 6; row < errorRow; row += 2) EXPECT_EQ(pc::script::RowTextTrimmed(row), "");
      for (int row = errorRow + 1; row <= 25; ++row) {
        EXPECT_EQ(pc::script::RowTextTrimmed(row), "") << "row " << row;
      }
      EXPECT_EQ(pc::script::Cursor().row, errorRow + 1);
      EXPECT_EQ(pc::script::Cursor().column, 1);

      // Yesterday's reports as they were (or still none), and no temporary file anywhere.
      EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    }
  }
}

}  // namespace

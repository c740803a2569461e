// The two reports byte for byte: the worked example, rows and speeds, colours, large counts,
// caller texts that cannot steer a terminal, and failed runs that keep the old bulletin.
#include "generator/report_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "generator/ansi_colour.h"
#include "generator/bulletin_files.h"
#include "generator/report_run.h"
#include "generator/speed_tally.h"
#include "platform/pc.h"
#include "platform/scripted.h"

using namespace bulletin_test;

namespace {

const std::string kLineEnd = "\r\n";
const std::string kSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[40m\r\n";
const std::string kTitle = "                 Morvex Software Quorlister Generator v1.0\r\n";
const std::string kDoubleRule = std::string(76, '\xCD') + "\r\n";
const std::string kColumnHeader =
    " Line Name                      Speed Location                  LogOn LogOff\r\n";
const std::string kSingleRule = std::string(76, '\xC4') + "\r\n";

const std::string kBlackBlack = "\x1b[0;30;40m";
const std::string kGrey = "\x1b[0;37;40m";
const std::string kYellow = "\x1b[1;33;40m";
const std::string kWhite = "\x1b[1;37;40m";
const std::string kLightRed = "\x1b[1;31;40m";
const std::string kLightCyan = "\x1b[1;36;40m";
const std::string kLightGreen = "\x1b[1;32;40m";
const std::string kLightBlue = "\x1b[1;34;40m";
const std::string kBlinkingRed = "\x1b[0;31m\x1b[5;31;40m";

const std::string kPlainHeader = kTitle + kDoubleRule + kColumnHeader + kSingleRule;
std::string AnsiHeader(const std::string& doubleRule, const std::string& header,
                       const std::string& singleRule) {
  return kSetUp + kGrey + kYellow + kTitle + doubleRule + kDoubleRule + header + kColumnHeader +
         singleRule + kSingleRule;
}
const std::string kDefaultAnsiHeader = AnsiHeader(kWhite, kGrey, kWhite);

// One row as its six groups of text, each coloured by its own switch in the ANSI report.
struct Row {
  std::string groups[6];
  std::string Plain() const {
    std::string s;
    for (const auto& g : groups) s += g;
    return s;
  }
  std::string Ansi(const std::vector<std::string>& switches) const {
    std::string s;
    for (int i = 0; i < 6; ++i) s += switches[i] + groups[i];
    return s;
  }
};
const std::vector<std::string> kDefaultRowSwitches = {kLightRed,  kLightCyan, kLightGreen,
                                                      kLightBlue, kGrey,      kGrey};

Row MakeRow(const std::string& line, const std::string& name, const std::string& speed,
            const std::string& location, const std::string& logOn, const std::string& logOff) {
  auto pad = [](std::string s, std::size_t n) { return s + std::string(n - s.size(), ' '); };
  return {{" " + pad(line, 4) + " ", pad(name, 25) + " ", speed + " ", pad(location, 25) + " ",
           logOn + " ", logOff + kLineEnd}};
}

// The writer under test, as the report run owns one for the program's length.
ReportWriter writer;

struct Output {
  int exitCode = -1;
  std::string ansi;
  std::string plain;
};

class ReportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::script::Reset();
    ResetReportWriter(writer);
  }

  // The whole report run over these records, in the current directory, base path "Q", with the
  // choice when given. What the reading left out is in `damage`.
  Output Generate(const std::string& records, const ReportColours& colours = kDefaultReportColours,
                  const BulletinChoice* choice = nullptr, CallerFileDamage* damage = nullptr) {
    WriteFile("lastcall.bbs", records);
    LeftAlone("lastcall.bbs");
    ResetAnsiColour();
    Output out;
    out.exitCode = pc::script::Run([&] {
      static CallerFile file;
      SpeedTally tally{};
      WriteBulletin(writer, file, tally,
                    {.basePath = "Q",
                     .callerPath = "lastcall.bbs",
                     .version = "1.0",
                     .colours = colours,
                     .choice = choice});
      if (damage) *damage = file.damage;
    });
    pc::CloseAllFiles();
    out.ansi = ReadFile("Q.ANS");
    out.plain = ReadFile("Q.ASC");
    return out;
  }

  TempDir dir;
};

}  // namespace

TEST_F(ReportWriterTest, WorkedExampleReplacesOldReportsByteForByte) {
  WriteFile("Q.ANS", std::string(5000, 'o'));
  WriteFile("Q.ASC", std::string(5000, 'o'));
  const std::string row =
      " 1    User Name                 14400 SomeWhere                 00:46 01:03\r\n";
  const std::string plain = kTitle + kDoubleRule + kColumnHeader + kSingleRule + row + "\r\n" +
                            "\r\n" + " Callers at 14400 Bps :   1\r\n" + "\r\n" +
                            "        Total Callers :   1\r\n";
  const std::string ansi =
      "\x1b[?7h\x1b[40m\x1b[2J\x1b[40m\r\n"
      "\x1b[0;37;40m\x1b[1;33;40m" +
      kTitle + "\x1b[1;37;40m" + kDoubleRule + "\x1b[0;37;40m" + kColumnHeader + "\x1b[1;37;40m" +
      kSingleRule +
      "\x1b[1;31;40m 1    \x1b[1;36;40mUser Name                 \x1b[1;32;40m14400 "
      "\x1b[1;34;40mSomeWhere                 \x1b[0;37;40m00:46 \x1b[0;37;40m01:03\r\n"
      "\r\n"
      "\r\n"
      "\x1b[1;33;40m Callers at 14400 Bps :   1\r\n"
      "\r\n"
      "\x1b[1;37;40m        Total Callers :   1\r\n";

  Output out = Generate(Record({}));
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.plain, plain);
  EXPECT_EQ(out.ansi, ansi);
  EXPECT_EQ(row.size(), 77u);  // 75 characters and the line end
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Q.ANS", "Q.ASC", "lastcall.bbs"}));
}

TEST_F(ReportWriterTest, NoShownCaller) {
  const std::string stats = "\r\n\r\n\r\n        Total Callers :   0\r\n";
  for (const std::string& records : {std::string(), Record({.speed = 0})}) {
    Output out = Generate(records);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.plain, kPlainHeader + stats);
    EXPECT_EQ(out.ansi, kDefaultAnsiHeader + "\r\n\r\n" + kYellow + "\r\n" + kWhite +
                            "        Total Callers :   0\r\n");
  }
}

TEST_F(ReportWriterTest, RowFormsAndSpeedsInAndOutsideTheTable) {
  const std::string records =
      Record({.line = 0, .name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", .speed = 300}) +
      Record({.line = 9, .speed = 0}) +
      Record({.line = 255, .name = "", .speed = 65535, .logOn = "9:05"}) +
      Record({.line = 3, .speed = 30000}) + Record({.line = 4, .speed = 64000});
  const Row rows[] = {
      MakeRow("0", "ABCDEFGHIJKLMNOPQRSTUVWXY", "  300", "SomeWhere", "00:46", "01:03"),
      MakeRow("255", "", "65535", "SomeWhere", "9:05", "01:03"),
      MakeRow("3", "User Name", "30000", "SomeWhere", "00:46", "01:03"),
      MakeRow("4", "User Name", "64000", "SomeWhere", "00:46", "01:03"),
  };
  const std::string counts = " Callers at   300 Bps :   1\r\n Callers at 64000 Bps :   1\r\n";
  const std::string total = "        Total Callers :   4\r\n";

  std::string plain = kPlainHeader, ansi = kDefaultAnsiHeader;
  for (const Row& r : rows) {
    plain += r.Plain();
    ansi += r.Ansi(kDefaultRowSwitches);
  }
  plain += "\r\n\r\n" + counts + "\r\n" + total;
  ansi += "\r\n\r\n" + kYellow + counts + "\r\n" + kWhite + total;

  Output out = Generate(records);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.plain, plain);
  EXPECT_EQ(out.ansi, ansi);
  EXPECT_EQ(rows[1].Plain().size(), 76u);  // a 4-character time: one shorter
}

// Shown callers all outside the table: no count line, but the count colour still stands.
TEST_F(ReportWriterTest, OnlyUntalliedSpeeds) {
  Output out = Generate(Record({.speed = 1}) + Record({.speed = 28801}));
  const std::string tail = "\r\n\r\n\r\n        Total Callers :   2\r\n";
  EXPECT_EQ(out.plain.substr(out.plain.size() - tail.size()), tail);
  const std::string ansiTail =
      "\r\n\r\n" + kYellow + "\r\n" + kWhite + "        Total Callers :   2\r\n";
  EXPECT_EQ(out.ansi.substr(out.ansi.size() - ansiTail.size()), ansiTail);
}

TEST_F(ReportWriterTest, ConfiguredColoursIncludingUnknownCodes) {
  const Row row = MakeRow("1", "User Name", "14400", "SomeWhere", "00:46", "01:03");
  const std::string stats = "\r\n\r\n Callers at 14400 Bps :   1\r\n\r\n";
  const std::string total = "        Total Callers :   1\r\n";
  struct Case {
    const char* what;
    ReportColours colours;
    std::string header;
    std::vector<std::string> rowSwitches;
    std::string countSwitch, totalSwitch;
  } cases[] = {
      // 99 first: nothing configured yet, so the title's yellow is repeated; -3 and 100 repeat
      // whatever the switch before them chose.
      {.what = "odd values",
       .colours = {99, 0, 20, -3, 15, 100, 7, -3, 20},
       .header = AnsiHeader(kYellow, kBlackBlack, kBlackBlack),
       .rowSwitches = {kBlinkingRed, kBlinkingRed, kWhite, kWhite, kGrey, kGrey},
       .countSwitch = kGrey,
       .totalSwitch = kBlinkingRed},
      {.what = "all fifteen",
       .colours = {15, 15, 15, 15, 15, 15, 15, 15, 15},
       .header = AnsiHeader(kWhite, kWhite, kWhite),
       .rowSwitches = {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite},
       .countSwitch = kWhite,
       .totalSwitch = kWhite},
  };
  for (const Case& c : cases) {
    Output out = Generate(Record({}), c.colours);
    EXPECT_EQ(out.exitCode, 0) << c.what;
    EXPECT_EQ(out.plain, kPlainHeader + row.Plain() + stats + total) << c.what;
    std::string countLine = " Callers at 14400 Bps :   1\r\n";
    EXPECT_EQ(out.ansi, c.header + row.Ansi(c.rowSwitches) + "\r\n\r\n" + c.countSwitch +
                            countLine + "\r\n" + c.totalSwitch + total)
        << c.what;
  }
}

// An unknown colour at the front of a row repeats the switch before it: for the first row the
// single rule's, for every later row the previous row's last.
TEST_F(ReportWriterTest, UnknownLeadingColourFollowsThePreviousRow) {
  const ReportColours colours = {12, 7, -3, 11, 10, 9, 15, 14, 15};
  Output out = Generate(Record({}) + Record({}) + Record({}), colours);
  const Row row = MakeRow("1", "User Name", "14400", "SomeWhere", "00:46", "01:03");
  const std::string expected =
      AnsiHeader(kLightRed, kGrey, kLightRed) +
      row.Ansi({kLightRed, kLightCyan, kLightGreen, kLightBlue, kWhite, kWhite}) +
      row.Ansi({kWhite, kLightCyan, kLightGreen, kLightBlue, kWhite, kWhite}) +
      row.Ansi({kWhite, kLightCyan, kLightGreen, kLightBlue, kWhite, kWhite});
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.ansi.substr(0, expected.size()), expected);
}

// An unknown count colour repeats the switch before it: without rows the single rule's, after
// any number of rows the last row's (its time colour), whose switches the first row's differ
// from.
TEST_F(ReportWriterTest, TheCountSwitchFollowsTheRowsOrTheRule) {
  const ReportColours colours = {12, 7, -3, 11, 10, 9, 15, 100, 14};
  const std::string countLine = " Callers at 14400 Bps : ";
  for (int rows : {0, 1, 2, 3}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    std::string records;
    for (int i = 0; i < rows; ++i) records += Record({});
    Output out = Generate(records, colours);
    EXPECT_EQ(out.exitCode, 0);
    std::string tail = "\r\n\r\n" + (rows == 0 ? kLightRed : kWhite);
    if (rows > 0) tail += countLine + "  " + std::to_string(rows) + "\r\n";
    tail += "\r\n" + kYellow + "        Total Callers :   " + std::to_string(rows) + "\r\n";
    ASSERT_GE(out.ansi.size(), tail.size());
    EXPECT_EQ(out.ansi.substr(out.ansi.size() - tail.size()), tail);
  }
}

TEST_F(ReportWriterTest, ManyCallersAtOneSpeed) {
  std::string records;
  for (int i = 0; i < 1234; ++i) records += Record({.speed = 2400});
  Output out = Generate(records);
  const std::string row = MakeRow("1", "User Name", " 2400", "SomeWhere", "00:46", "01:03").Plain();
  std::string plain = kPlainHeader;
  for (int i = 0; i < 1234; ++i) plain += row;
  plain += "\r\n\r\n Callers at  2400 Bps : 1234\r\n\r\n        Total Callers : 1234\r\n";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.plain, plain);
}

// Counters past a 16-bit range are written with all their digits.
TEST_F(ReportWriterTest, LargeCountsWrittenInFull) {
  SpeedTally tally{};
  tally.counts[0] = 40000;
  tally.counts[16] = 7;
  tally.total = 1234567;
  EXPECT_EQ(pc::script::Run([&] {
              CreateReports(writer, "Q");
              WriteReportStatistics(writer, tally, kDefaultReportColours);
              CloseReports(writer);
            }),
            0);
  EXPECT_EQ(ReadFile("Q.ASC"),
            "\r\n\r\n Callers at   300 Bps : 40000\r\n Callers at 64000 Bps :   7\r\n\r\n"
            "        Total Callers : 1234567\r\n");
}

// Caller texts reach other callers' terminals: control bytes become spaces, invisible logons
// stay invisible, and a record whose times' length bytes run past their fields (no BBS writes
// one) is left out rather than read on.
TEST_F(ReportWriterTest, CallerTextsCannotSteerTheTerminal) {
  std::string longTimes = Record({.line = 5, .attribute = 0x40});
  longTimes[105] = static_cast<char>(200);
  longTimes[111] = static_cast<char>(200);
  const std::string records =
      Record({.line = 1,
              .name = "Evil\x1b[2J\x1b[31m",
              .location = "Loc\r\nX\x7f\xff",
              .logOn = "0\a:46"}) +
      Record({.line = 2, .name = "Hidden", .attribute = 0x01}) +
      Record({.line = 3, .name = "Hidden too", .logOff = "", .attribute = 0xFF}) +
      Record({.line = 4, .logOff = "01:031"}) + longTimes;
  const Row rows[] = {
      MakeRow("1", "Evil [2J [31m", "14400", "Loc  X\x7f\xff", "0 :46", "01:03"),
      MakeRow("4", "User Name", "14400", "SomeWhere", "00:46", "01:031"),
  };
  const std::string stats =
      "\r\n\r\n Callers at 14400 Bps :   2\r\n\r\n        Total Callers :   2\r\n";
  std::string plain = kPlainHeader;
  for (const Row& r : rows) plain += r.Plain();
  Output out = Generate(records);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.plain, plain + stats);
  // Apart from the set-up line and the switches, the ANSI report is the plain one.
  std::string ansi = kDefaultAnsiHeader;
  for (const Row& r : rows) ansi += r.Ansi(kDefaultRowSwitches);
  EXPECT_EQ(out.ansi.substr(0, ansi.size()), ansi);
}

// A damaged caller file gives, byte for byte, the bulletin of what is whole and possible in it:
// the reports of the records alone, as if the rest were not there.
TEST_F(ReportWriterTest, ADamagedCallerFileGivesTheBulletinOfItsGoodRecords) {
  const std::string good[] = {
      Record({.line = 1, .name = "First Caller", .speed = 2400}),
      Record({.line = 2, .name = "Second Caller", .speed = 33600}),  // no speed of the table
      Record({.line = 3, .name = "Hidden", .attribute = 0x01}),
      Record({.line = 4, .name = std::string(71, 'N'), .speed = 28800}),
      Record({.line = 5, .speed = 0}),
  };
  std::string clean;
  for (const std::string& r : good) clean += r;
  auto poked = [](std::size_t offset, std::uint8_t value) {
    std::string r = Record({.line = 9, .name = "Damaged"});
    r[offset] = static_cast<char>(value);
    return r;
  };
  const std::string whole = clean.substr(0, 2 * 118);
  const std::string rest = clean.substr(2 * 118);
  struct Case {
    const char* what;
    std::string damaged;
  } cases[] = {
      {"a partial record at the end", clean + Record({.line = 7}).substr(0, 60)},
      {"a single byte at the end", clean + "\x01"},
      {"impossible records between the others",
       poked(1, 72) + whole + poked(73, 26) + poked(105, 6) + rest + poked(111, 7)},
      {"a file shifted by one byte", "\x01" + clean.substr(0, 4 * 118 - 1)},
      {"both", whole + poked(1, 255) + rest + std::string(117, '\xFF')},
  };
  const Output expected = Generate(clean);
  ASSERT_EQ(expected.exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    Output out = Generate(c.damaged);
    EXPECT_EQ(out.exitCode, 0);
    if (std::string(c.what) == "a file shifted by one byte") {
      // Each record's log-off length byte lands on its log-on time's last digit: none is left.
      EXPECT_EQ(out.plain, Generate("").plain);
      continue;
    }
    EXPECT_EQ(out.ansi, expected.ansi);
    EXPECT_EQ(out.plain, expected.plain);
  }
}

// After any failure both report names hold what they held before, and nothing else is left.
TEST_F(ReportWriterTest, FailedRunKeepsYesterdaysBulletin) {
  std::string tenCallers;
  for (int i = 0; i < 10; ++i) tenCallers += Record({});
  const Output good = Generate(tenCallers);
  ASSERT_EQ(good.exitCode, 0);
  static std::size_t ansiBytes, plainBytes;
  ansiBytes = good.ansi.size();
  plainBytes = good.plain.size();

  struct Case {
    const char* what;
    std::string records;
    void (*fault)();
    int exitCode;
    const char* screen;
  } cases[] = {
      {.what = "disk full in the ANSI report",
       .records = tenCallers,
       .fault = [] { pc::script::SetDiskFree(static_cast<long long>(ansiBytes / 2)); },
       .exitCode = 101,
       .screen = "Runtime error 101 at WriteReport [Q.ANS]."},
      {.what = "disk full in the plain report",
       .records = tenCallers,
       .fault = [] { pc::script::SetDiskFree(static_cast<long long>(ansiBytes + plainBytes - 1)); },
       .exitCode = 101,
       .screen = "Runtime error 101 at WriteReport [Q.ASC]."},
      {.what = "second report refused",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::CreateNew, "Q.ASC", pc::kAccessDenied); },
       .exitCode = 5,
       .screen = "Runtime error 005 at CreateReports [Q.ASC]."},
      {.what = "write-protected",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::CreateNew, "Q.ANS", pc::kWriteProtected); },
       .exitCode = 150,
       .screen = "Runtime error 150 at CreateReports [Q.ANS]."},
      {.what = "first rename refused",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::Rename, "Q.ANS", pc::kAccessDenied); },
       .exitCode = 5,
       .screen = "Runtime error 005 at CloseReports [Q.ANS]."},
      // A full disk that shows only when the file is closed (as on a network drive): the ANSI
      // report must not be in place already.
      {.what = "plain report's close fails",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::Close, "Q.ASC", pc::kDiskWriteError); },
       .exitCode = 101,
       .screen = "Runtime error 101 at CloseReports [Q.ASC]."},
      // The ANSI report is in place already when the plain one's rename fails: it gets its
      // previous content back.
      {.what = "second rename refused",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::Rename, "Q.ASC", pc::kAccessDenied); },
       .exitCode = 5,
       .screen = "Runtime error 005 at CloseReports [Q.ASC]."},
      {.what = "caller file unreadable",
       .records = tenCallers,
       .fault = [] { pc::script::FailFileOp(pc::FileOp::Read, "lastcall", pc::kDriveNotReady); },
       .exitCode = 152,
       .screen = "Runtime error 152 at ReadNextCaller [lastcall.bbs]."},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    WriteFile("Q.ANS", "yesterday's ANSI bulletin");
    WriteFile("Q.ASC", "yesterday's plain bulletin");
    c.fault();
    Output out = Generate(c.records);
    EXPECT_EQ(out.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(pc::script::RowTextTrimmed(1), c.screen) << c.what;
    EXPECT_EQ(out.ansi, "yesterday's ANSI bulletin") << c.what;
    EXPECT_EQ(out.plain, "yesterday's plain bulletin") << c.what;
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"Q.ANS", "Q.ASC", "lastcall.bbs"})) << c.what;
  }

  // With no bulletin before, a failed run leaves none.
  pc::script::Reset();
  std::filesystem::remove("Q.ANS");
  std::filesystem::remove("Q.ASC");
  pc::script::SetDiskFree(100);
  EXPECT_EQ(Generate(tenCallers).exitCode, 101);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"lastcall.bbs"});
  // ... also when only the second rename fails.
  pc::script::Reset();
  pc::script::FailFileOp(pc::FileOp::Rename, "Q.ASC", pc::kAccessDenied);
  EXPECT_EQ(Generate(tenCallers).exitCode, 5);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"lastcall.bbs"});
}

// A file system without second names: a failed second rename cannot bring the old ANSI report
// back, and leaves the new one rather than none.
TEST_F(ReportWriterTest, WithoutSecondNamesAFailedPairKeepsTheNewAnsiReport) {
  std::string tenCallers;
  for (int i = 0; i < 10; ++i) tenCallers += Record({});
  pc::script::Reset();
  WriteFile("Q.ANS", "yesterday's ANSI bulletin");
  WriteFile("Q.ASC", "yesterday's plain bulletin");
  pc::script::FailFileOp(pc::FileOp::Link, "Q.ANS", pc::kAccessDenied);
  pc::script::FailFileOp(pc::FileOp::Rename, "Q.ASC", pc::kAccessDenied);
  Output out = Generate(tenCallers);
  EXPECT_EQ(out.exitCode, 5);
  EXPECT_NE(out.ansi, "yesterday's ANSI bulletin");
  EXPECT_EQ(out.ansi.substr(0, 4), "\x1b[?7");
  EXPECT_EQ(out.plain, "yesterday's plain bulletin");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Q.ANS", "Q.ASC", "lastcall.bbs"}));
}

namespace {

// The row a record must give, worked out here byte by byte: control bytes as spaces, the name
// and the location cut or padded to 25 columns, the times as stored.
Row ExpectedRow(const std::string& record) {
  auto shown = [](char c) { return static_cast<unsigned char>(c) < 0x20 ? ' ' : c; };
  auto text = [&](std::size_t offset, std::size_t most) {
    std::string t;
    std::size_t length = static_cast<unsigned char>(record[offset]);
    for (std::size_t i = 0; i < length && i < most; ++i) t += shown(record[offset + 1 + i]);
    return t;
  };
  auto column = [&](std::size_t offset) {
    std::string t = text(offset, 25);
    return t + std::string(25 - t.size(), ' ');
  };
  char line[8], speed[8];
  std::snprintf(line, sizeof line, " %-4u ", static_cast<unsigned char>(record[0]));
  std::snprintf(speed, sizeof speed, "%5u ",
                static_cast<unsigned char>(record[99]) | static_cast<unsigned char>(record[100])
                                                             << 8);
  return {{line, column(1) + " ", speed, column(73) + " ", text(105, 5) + " ",
           text(111, 6) + kLineEnd}};
}

// Records with every length each text can have, every byte value in every column of the name
// and the location, the times' every length, and speeds at each tallied one, beside them and
// at each number of digits; none hidden, none at speed 0.
std::vector<std::string> RecordsOfEveryForm() {
  std::vector<std::uint16_t> speeds = {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65534, 65535};
  for (std::uint16_t tallied : TalliedSpeeds) {
    for (int near : {-1, 0, 1}) speeds.push_back(static_cast<std::uint16_t>(tallied + near));
  }
  std::vector<std::string> records;
  for (int i = 0; i < 512; ++i) {
    std::string r(118, '\0');
    for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<char>(i * 7 + k * 13);
    r[0] = static_cast<char>(i * 37);
    r[1] = static_cast<char>(i % 72);
    r[73] = static_cast<char>(i % 26);
    std::uint16_t speed = speeds[i % speeds.size()];
    r[99] = static_cast<char>(speed & 0xFF);
    r[100] = static_cast<char>(speed >> 8);
    r[105] = static_cast<char>(i % 6);
    r[111] = static_cast<char>(i % 7);
    if (i % 7 <= 5) r[117] = static_cast<char>(r[117] & ~1);  // the attribute: not hidden
    records.push_back(r);
  }
  return records;
}

}  // namespace

// Each row is made in one pass from the record's bytes, straight into both reports: every form
// of record gives the row worked out byte by byte, in both reports.
TEST_F(ReportWriterTest, EveryFormOfRecordGivesItsRow) {
  const std::vector<std::string> records = RecordsOfEveryForm();
  std::string all, plain = kPlainHeader, ansi = kDefaultAnsiHeader;
  for (const std::string& r : records) {
    all += r;
    const Row row = ExpectedRow(r);
    plain += row.Plain();
    ansi += row.Ansi(kDefaultRowSwitches);
  }
  Output out = Generate(all);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.plain.substr(0, plain.size()), plain);
  EXPECT_EQ(out.ansi.substr(0, ansi.size()), ansi);

  // Every speed a record can hold, in its five columns, as every row shows it.
  CallerRecord record;
  std::memcpy(record.bytes, Record({}).data(), sizeof record.bytes);
  for (unsigned speed = 0; speed <= 0xFFFF; ++speed) {
    record.bytes[99] = static_cast<std::uint8_t>(speed & 0xFF);
    record.bytes[100] = static_cast<std::uint8_t>(speed >> 8);
    const RowPieces pieces = RowPiecesOf(record);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%5u ", speed);
    ASSERT_EQ(std::string(pieces.speed, pieces.speedLength), expected);
  }
}

// The records are taken where the reading put them, a block at a time, read forward or, for the
// newest callers, back from the end first. Records on both sides of a block's end, impossible,
// hidden or at speed 0 ones among them, reads that end inside a record, a file that grows
// before it is read, a torn last record: both give the bulletin of the records alone, and the
// same account of what was left out.
TEST_F(ReportWriterTest, RecordsReadForwardAsFromTheEnd) {
  auto impossible = [](std::size_t offset) {
    std::string r = Record({.line = 99});
    r[offset] = static_cast<char>(255);
    return r;
  };
  std::string records, listed;
  std::vector<std::uint64_t> impossibleAt;
  for (int i = 0; i < 1100; ++i) {
    std::string r = Record({.line = static_cast<std::uint8_t>(i), .speed = 2400});
    if (i == 5 || i == 511 || i == 512 || i == 1023 || i == 1099) {
      r = impossible(i % 2 ? 73 : 111);
      impossibleAt.push_back(static_cast<std::uint64_t>(i) * 118);
    } else if (i == 510 || i == 1024) {
      r = Record({.line = 98, .attribute = 0x01});  // hidden
    } else if (i == 513) {
      r = Record({.line = 97, .speed = 0});
    } else {
      listed += r;
    }
    records += r;
  }
  const std::string tail = Record({.line = 42, .name = "Late Caller"});

  // Reads of the caller file cut to `cut` bytes; `growth` appended to it before its first read.
  struct Reads {
    std::size_t cut;
    std::string growth;
  };
  static Reads reads;
  struct Case {
    const char* what;
    std::size_t cut, torn;
    std::string growth;
    std::string alsoListed;  // after the records
  } cases[] = {
      {.what = "whole reads", .cut = 0, .torn = 0, .growth = "", .alsoListed = ""},
      {.what = "reads of 1000 bytes", .cut = 1000, .torn = 0, .growth = "", .alsoListed = ""},
      {.what = "reads a byte short of the block",
       .cut = 118 * 512 - 1,
       .torn = 0,
       .growth = "",
       .alsoListed = ""},
      {.what = "a torn last record", .cut = 0, .torn = 60, .growth = "", .alsoListed = ""},
      {.what = "a torn record completed before the read",
       .cut = 1000,
       .torn = 60,
       .growth = tail.substr(60),
       .alsoListed = tail},
      // The file changed while it was read: read again once it stands still.
      {.what = "records appended after the open",
       .cut = 0,
       .torn = 0,
       .growth = tail + tail,
       .alsoListed = tail + tail},
  };
  BulletinChoice newest;
  newest.last = kMaxLastCallers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    const Output expected = Generate(listed + c.alsoListed);
    ASSERT_EQ(expected.exitCode, 0);
    const BulletinChoice* const readings[] = {nullptr, &newest};
    for (const BulletinChoice* choice : readings) {
      SCOPED_TRACE(choice ? "from the end" : "forward");
      pc::script::Reset();
      reads = {.cut = c.cut, .growth = c.growth};
      pc::SetFileFaultHook([](pc::FileOp op, std::string_view path, std::size_t& count) {
        if (op != pc::FileOp::Read || path.find("lastcall") == std::string_view::npos) {
          return std::uint16_t{0};
        }
        if (!reads.growth.empty()) {
          std::ofstream("lastcall.bbs", std::ios::binary | std::ios::app) << reads.growth;
          reads.growth.clear();
        }
        if (reads.cut > 0 && count > reads.cut) count = reads.cut;
        return std::uint16_t{0};
      });
      CallerFileDamage damage;
      Output out =
          Generate(records + tail.substr(0, c.torn), kDefaultReportColours, choice, &damage);
      EXPECT_EQ(out.exitCode, 0);
      EXPECT_EQ(out.plain, expected.plain);
      EXPECT_EQ(out.ansi, expected.ansi);
      EXPECT_EQ(damage.impossibleRecords, impossibleAt.size());
      EXPECT_EQ(damage.firstImpossibleOffset, impossibleAt[0]);
      EXPECT_EQ(damage.partialBytes, c.alsoListed.empty() ? c.torn : 0);
    }
  }
}

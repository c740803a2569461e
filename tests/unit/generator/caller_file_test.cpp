// lastcall.bbs and its rows: the fixed-width texts of a row, hidden callers, records no BBS can
// write, the tally, and the file read across blocks, empty, cut short or still being written.
#include "generator/caller_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "generator/bulletin_files.h"
#include "generator/caller_row.h"
#include "generator/speed_tally.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scripted.h"

using namespace bulletin_test;

namespace {

CallerRecord AsRecord(const std::string& bytes) {
  CallerRecord record;
  std::memcpy(record.bytes, bytes.data(), sizeof record.bytes);
  return record;
}

class CallerFileTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::script::Reset(); }
  TempDir dir;
};

// Reads every record of lastcall.bbs in the current directory, as the caller loop does, and
// what was left out of it.
std::vector<std::string> ReadAll(int& exitCode, CallerFileDamage* damage = nullptr) {
  LeftAlone("lastcall.bbs");
  std::vector<std::string> records;
  exitCode = pc::script::Run([&] {
    CallerFile file;
    OpenCallerFile(file, "lastcall.bbs");
    CallerRecord record;
    while (ReadNextCaller(file, record)) {
      records.emplace_back(reinterpret_cast<const char*>(record.bytes), sizeof record.bytes);
    }
    EXPECT_FALSE(ReadNextCaller(file, record)) << "the end stays the end";
    if (damage) *damage = file.damage;
  });
  return records;
}

// Milliseconds delayed in all.
int Waited() {
  int ms = 0;
  for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
    if (e.kind == pc::script::SpeakerEvent::Wait) ms += e.value;
  }
  return ms;
}

}  // namespace

TEST(CallerRow, FixedWidthTexts) {
  struct Case {
    const char* what;
    Caller caller;
    const char* line;
    std::string name;
    std::string logOn;
    std::string location = "SomeWhere                ";
  } cases[] = {
      {.what = "line 0",
       .caller = {.line = 0},
       .line = "0   ",
       .name = "User Name                ",
       .logOn = "00:46"},
      {.what = "line 255",
       .caller = {.line = 255},
       .line = "255 ",
       .name = "User Name                ",
       .logOn = "00:46"},
      {.what = "30-character name",
       .caller = {.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"},
       .line = "1   ",
       .name = "ABCDEFGHIJKLMNOPQRSTUVWXY",
       .logOn = "00:46"},
      {.what = "empty name",
       .caller = {.name = ""},
       .line = "1   ",
       .name = std::string(25, ' '),
       .logOn = "00:46"},
      {.what = "4-character time",
       .caller = {.logOn = "9:05"},
       .line = "1   ",
       .name = "User Name                ",
       .logOn = "9:05"},
      {.what = "control bytes become spaces",
       .caller = {.name = "A\x1b[2J\x7f\xff", .location = "\r\nX", .logOn = "\a\t:46"},
       .line = "1   ",
       .name = "A [2J\x7f\xff" + std::string(18, ' '),
       .logOn = "  :46",
       .location = "  X" + std::string(22, ' ')},
  };
  for (const auto& c : cases) {
    CallerRow row = MakeCallerRow(AsRecord(Record(c.caller)));
    EXPECT_EQ(row.LineText.view(), c.line) << c.what;
    EXPECT_EQ(row.NameText.view(), c.name) << c.what;
    EXPECT_EQ(row.LocationText.view(), c.location) << c.what;
    EXPECT_EQ(row.LogOnText.view(), c.logOn) << c.what;
    EXPECT_EQ(row.LogOffText.view(), "01:03") << c.what;
  }
}

TEST(CallerRow, SpeedIsUnsignedAndLocationCutAtTwentyFive) {
  Caller c{.location = std::string(25, 'L'), .speed = 64000};
  std::string bytes = Record(c);
  bytes[73] = static_cast<char>(200);  // a length byte far past the field
  CallerRow row = MakeCallerRow(AsRecord(bytes));
  EXPECT_EQ(row.Speed, 64000);
  EXPECT_EQ(row.LocationText.view(), std::string(25, 'L'));
  EXPECT_EQ(CallerSpeed(AsRecord(Record({.speed = 65535}))), 65535);
}

// Length bytes past their field read on, never past the record's last byte.
TEST(CallerRow, TimeLengthsPastTheFieldStopAtTheRecordEnd) {
  std::string bytes = Record({.logOn = "00:46", .logOff = "01:03", .attribute = 'Z'});
  bytes[105] = static_cast<char>(255);
  bytes[111] = static_cast<char>(255);
  CallerRow row = MakeCallerRow(AsRecord(bytes));
  EXPECT_EQ(row.LogOnText.view(), std::string("00:46\xff"
                                              "01:03Z",
                                              12));
  EXPECT_EQ(row.LogOffText.view(), "01:03Z");

  bytes[105] = 6;
  bytes[111] = 7;
  row = MakeCallerRow(AsRecord(bytes));
  EXPECT_EQ(row.LogOnText.view(), "00:46 ");  // the log-off length byte, a control byte
  EXPECT_EQ(row.LogOffText.view(), "01:03Z");
}

TEST(CallerRecord, HiddenOnlyWithTheAttributeAfterAShortLogOff) {
  struct Case {
    std::string logOff;
    std::uint8_t lastByte;
    bool hidden;
  } cases[] = {
      {"01:03", 0x00, false},  {"01:03", 0x01, true}, {"01:03", 0x03, true},
      {"01:03", 0xFE, false},  {"", 0x01, true},      {"1:03", 0x01, true},
      {"01:031", 0x31, false},  // six characters: byte 117 is the time's last
  };
  for (const auto& c : cases) {
    std::string bytes = Record({.logOff = c.logOff});
    bytes[117] = static_cast<char>(c.lastByte);
    EXPECT_EQ(CallerHidden(AsRecord(bytes)), c.hidden) << c.logOff << " " << int(c.lastByte);
  }
}

TEST(SpeedTally, CountsExactSpeedsAndEveryCallerInTheTotal) {
  SpeedTally tally{};
  for (std::uint16_t speed : {300, 300, 64000, 57600, 30000, 65535, 14401, 1}) {
    AddCaller(tally, speed);
  }
  EXPECT_EQ(tally.total, 8u);
  EXPECT_EQ(tally.counts[0], 2u);   // 300
  EXPECT_EQ(tally.counts[15], 1u);  // 57600
  EXPECT_EQ(tally.counts[16], 1u);  // 64000
  std::uint32_t perSpeed = 0;
  for (std::uint32_t n : tally.counts) perSpeed += n;
  EXPECT_EQ(perSpeed, 4u);

  // Counters must not wrap where a 16-bit one would.
  SpeedTally many{};
  for (int i = 0; i < 70000; ++i) AddCaller(many, 2400);
  EXPECT_EQ(many.counts[2], 70000u);
  EXPECT_EQ(many.total, 70000u);
}

// Each speed finds its counter by one look-up: the tallied speeds their own, every other speed
// (those beside them too) none, in the tally of one caller at a time and in a loop's tally.
TEST(SpeedTally, EverySpeedFindsItsCounter) {
  LoopTally loop;
  for (unsigned s = 0; s <= 0xFFFF; ++s) {
    const auto speed = static_cast<std::uint16_t>(s);
    const std::uint16_t* found =
        std::find(std::begin(TalliedSpeeds), std::end(TalliedSpeeds), speed);
    const bool tallied = found != std::end(TalliedSpeeds);
    ASSERT_EQ(IsTalliedSpeed(speed), tallied) << s;
    SpeedTally one{};
    AddCaller(one, speed);
    ASSERT_EQ(one.total, 1u) << s;
    for (int i = 0; i < kTalliedSpeedCount; ++i) {
      ASSERT_EQ(one.counts[i], tallied && i == found - TalliedSpeeds ? 1u : 0u) << s;
    }
    CountCaller(loop, speed);
    if (tallied) CountCaller(loop, speed);  // twice each tallied speed
  }
  SpeedTally tally{};
  tally.total = 5;  // added to what the tally holds
  AddLoopTally(tally, loop);
  EXPECT_EQ(tally.total, 5u + 65536u + kTalliedSpeedCount);
  for (std::uint32_t count : tally.counts) EXPECT_EQ(count, 2u);
}

TEST_F(CallerFileTest, ReadsEveryRecordInOrderAcrossBlocks) {
  std::string content;
  for (int i = 0; i < 1300; ++i) content += Record({.line = static_cast<std::uint8_t>(i)});
  WriteFile("lastcall.bbs", content);
  int exitCode = -1;
  std::vector<std::string> records = ReadAll(exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(records.size(), 1300u);
  for (int i = 0; i < 1300; ++i) {
    ASSERT_EQ(records[i], content.substr(i * 118, 118)) << i;
  }
}

TEST_F(CallerFileTest, EmptyFileHasNoRecords) {
  WriteFile("lastcall.bbs", "");
  int exitCode = -1;
  EXPECT_TRUE(ReadAll(exitCode).empty());
  EXPECT_EQ(exitCode, 0);
}

// Whole records are read; an incomplete rest that stays so is left out and noted, after the
// wait for a record being written, and nothing is written on the screen here.
TEST_F(CallerFileTest, AnIncompleteLastRecordIsLeftOut) {
  struct Case {
    std::size_t whole, rest;
  } cases[] = {{0, 50}, {1, 1}, {1, 117}, {600, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.whole) + " records and " + std::to_string(c.rest) + " bytes");
    pc::script::Reset();
    std::string content;
    for (std::size_t i = 0; i < c.whole; ++i) {
      content += Record({.line = static_cast<std::uint8_t>(i)});
    }
    WriteFile("lastcall.bbs", content + std::string(c.rest, 'x'));
    int exitCode = -1;
    CallerFileDamage damage;
    std::vector<std::string> records = ReadAll(exitCode, &damage);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(records.size(), c.whole);
    for (std::size_t i = 0; i < c.whole; ++i) ASSERT_EQ(records[i], content.substr(i * 118, 118));
    EXPECT_EQ(damage.partialBytes, c.rest);
    EXPECT_EQ(damage.partialOffset, c.whole * 118);
    EXPECT_EQ(damage.impossibleRecords, 0u);
    EXPECT_EQ(pc::script::RowTextTrimmed(1), "");
  }
}

// The length bytes a BBS can write: at most what each field holds after its length byte.
TEST(CallerRecord, PossibleOnlyWithEveryLengthWithinItsField) {
  struct Case {
    std::size_t offset;  // of the length byte
    const char* field;
    std::uint8_t most;  // the highest possible length
  } cases[] = {{1, "name", 71}, {73, "location", 25}, {105, "log-on", 5}, {111, "log-off", 6}};
  EXPECT_TRUE(CallerRecordPossible(AsRecord(Record({}))));
  EXPECT_TRUE(CallerRecordPossible(AsRecord(std::string(118, '\0'))));
  for (const Case& c : cases) {
    for (int length : {0, static_cast<int>(c.most), c.most + 1, 255}) {
      std::string bytes = Record({});
      bytes[c.offset] = static_cast<char>(length);
      EXPECT_EQ(CallerRecordPossible(AsRecord(bytes)), length <= c.most)
          << c.field << " " << length;
    }
  }
  // A file shifted by a few bytes puts text where the length bytes belong.
  std::string shifted = (Record({}) + Record({})).substr(3, 118);
  EXPECT_FALSE(CallerRecordPossible(AsRecord(shifted)));
}

// Impossible records anywhere (the first, across a block's end, the last) are left out and
// counted, with the offset of the first; the others come in order, unchanged.
TEST_F(CallerFileTest, ImpossibleRecordsAreLeftOutAndCounted) {
  struct Case {
    const char* what;
    std::size_t records;
    std::vector<std::size_t> impossible;  // record numbers, from 0
  } cases[] = {
      {"none", 3, {}},
      {"the first", 3, {0}},
      {"the last", 3, {2}},
      {"every one", 2, {0, 1}},
      {"on both sides of a block's end", 1030, {5, 511, 512, 1029}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    std::string content;
    std::vector<std::string> possible;
    for (std::size_t i = 0; i < c.records; ++i) {
      std::string record = Record({.line = static_cast<std::uint8_t>(i)});
      bool bad = std::find(c.impossible.begin(), c.impossible.end(), i) != c.impossible.end();
      if (bad) record[73] = 26;  // a location longer than its field
      if (!bad) possible.push_back(record);
      content += record;
    }
    WriteFile("lastcall.bbs", content);
    int exitCode = -1;
    CallerFileDamage damage;
    EXPECT_EQ(ReadAll(exitCode, &damage), possible);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(damage.impossibleRecords, c.impossible.size());
    EXPECT_EQ(damage.firstImpossibleOffset, c.impossible.empty() ? 0 : c.impossible[0] * 118);
    EXPECT_EQ(damage.partialBytes, 0u);
    EXPECT_EQ(Waited(), 0);
  }
}

// Another node appends its record while the file is read: a file that ends in part of a record
// is given about a second to grow to the whole record; what stays short is left out.
TEST_F(CallerFileTest, ARecordStillBeingWrittenIsAwaited) {
  struct Growth {
    int atMs;           // delayed so far when these bytes arrive
    std::size_t bytes;  // appended then
  };
  struct Case {
    const char* what;
    std::size_t whole;  // whole records at the start
    std::size_t torn;   // bytes of the next record already there
    std::vector<Growth> growth;
    std::size_t records;   // records read
    std::size_t partial;   // bytes left out at the end
    int minWait, maxWait;  // milliseconds delayed in all
  } cases[] = {
      {.what = "completed after 200 ms",
       .whole = 2,
       .torn = 50,
       .growth = {{200, 68}},
       .records = 3,
       .partial = 0,
       .minWait = 200,
       .maxWait = 300},
      {.what = "completed after 200 ms behind a block of records",
       .whole = 600,
       .torn = 1,
       .growth = {{200, 117}},
       .records = 601,
       .partial = 0,
       .minWait = 200,
       .maxWait = 300},
      {.what = "completed in two writes",
       .whole = 0,
       .torn = 10,
       .growth = {{100, 50}, {400, 58}},
       .records = 1,
       .partial = 0,
       .minWait = 400,
       .maxWait = 500},
      {.what = "completed, then the next record torn and completed",
       .whole = 1,
       .torn = 60,
       .growth = {{100, 58 + 20}, {700, 98}},
       .records = 3,
       .partial = 0,
       .minWait = 700,
       .maxWait = 800},
      {.what = "grows, but not to the whole record",
       .whole = 2,
       .torn = 50,
       .growth = {{200, 20}},
       .records = 2,
       .partial = 70,
       .minWait = 1000,
       .maxWait = 1100},
      {.what = "never completed",
       .whole = 3,
       .torn = 117,
       .growth = {},
       .records = 3,
       .partial = 117,
       .minWait = 1000,
       .maxWait = 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    std::string content;
    for (std::size_t i = 0; i < c.whole + 3; ++i) {
      content += Record({.line = static_cast<std::uint8_t>(i + 1)});
    }
    const std::size_t start = c.whole * kCallerRecordBytes + c.torn;
    WriteFile("lastcall.bbs", content.substr(0, start));
    std::size_t next = 0, written = start;
    pc::script::OnDelay([&](int elapsed) {
      while (next < c.growth.size() && elapsed >= c.growth[next].atMs) {
        std::ofstream("lastcall.bbs", std::ios::binary | std::ios::app)
            << content.substr(written, c.growth[next].bytes);
        written += c.growth[next++].bytes;
      }
    });
    int exitCode = -1;
    CallerFileDamage damage;
    std::vector<std::string> records = ReadAll(exitCode, &damage);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(records.size(), c.records);
    EXPECT_EQ(damage.partialBytes, c.partial);
    if (c.partial != 0) {
      EXPECT_EQ(damage.partialOffset, c.records * kCallerRecordBytes);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i], content.substr(i * kCallerRecordBytes, kCallerRecordBytes)) << i;
    }
    EXPECT_GE(Waited(), c.minWait);
    EXPECT_LE(Waited(), c.maxWait);
    pc::script::OnDelay(nullptr);  // its captures end with this case
  }
}

// Ctrl-C or SIGTERM while the rest of a record is awaited ends the run as a break or an end
// does at once: no wait to the full second, and no record left out and gone on from.
TEST_F(CallerFileTest, CtrlCOrAnEndDuringTheWaitIsNoShortRead) {
  struct Case {
    const char* what;
    void (*raise)();
    int exitCode;
    const char* firstRow;
  } cases[] = {
      {"Ctrl-C", [] { pc::script::PushBreak(); }, 255, "^C"},
      {"SIGTERM", [] { pc::RaiseEnd(SIGTERM); }, 128 + SIGTERM, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", Record({}) + std::string(50, 'x'));
    bool raised = false;
    pc::script::OnDelay([&](int elapsed) {
      if (elapsed >= 200 && !raised) {
        raised = true;
        c.raise();
      }
    });
    int exitCode = -1;
    EXPECT_EQ(ReadAll(exitCode).size(), 1u);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_LT(Waited(), 400);
    EXPECT_EQ(pc::script::RowTextTrimmed(1), c.firstRow);
    pc::script::OnDelay(nullptr);  // its captures end with this case
  }
}

// A file of whole records is read without any wait.
TEST_F(CallerFileTest, WholeRecordsAreReadWithoutWaiting) {
  WriteFile("lastcall.bbs", Record({}) + Record({}));
  int exitCode = -1;
  EXPECT_EQ(ReadAll(exitCode).size(), 2u);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Waited(), 0);
}

TEST_F(CallerFileTest, MissingOrUnreadableFileEndsTheProgram) {
  int exitCode = -1;
  ReadAll(exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_EQ(pc::script::RowTextTrimmed(1), "Runtime error 002 at OpenCallerFile [lastcall.bbs].");

  pc::script::Reset();
  WriteFile("lastcall.bbs", Record({}) + Record({}));
  pc::script::FailFileOp(pc::FileOp::Read, "lastcall", pc::kDriveNotReady);
  EXPECT_TRUE(ReadAll(exitCode).empty());
  EXPECT_EQ(exitCode, 152);
  EXPECT_EQ(pc::script::RowTextTrimmed(1), "Runtime error 152 at ReadNextCaller [lastcall.bbs].");
}

// lastcall.bbs and its rows: the fixed-width texts of a row, hidden callers, records no BBS can
// write, the tally, and the file read across blocks, empty, cut short or still being written.
#include "generator/caller_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator/bulletin_files.h"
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

// Reads every record of lastcall.bbs in the current directory, as the caller loop does (all of
// it again when it changed while it was read), and what was left out of it. The file is read
// as its writer left it a while ago unless `justWritten`.
std::vector<std::string> ReadAll(int& exitCode, CallerFileDamage* damage = nullptr,
                                 bool justWritten = false) {
  if (!justWritten) LeftAlone("lastcall.bbs");
  std::vector<std::string> records;
  exitCode = pc::script::Run([&] {
    static CallerFile file;
    OpenCallerFile(file, "lastcall.bbs");
    do {
      records.clear();
      CallerRecord record;
      while (ReadNextCaller(file, record)) {
        records.emplace_back(reinterpret_cast<const char*>(record.bytes), sizeof record.bytes);
      }
      EXPECT_FALSE(ReadNextCaller(file, record)) << "the end stays the end";
    } while (ReadCallerFileAgain(file));
    if (damage) *damage = file.damage;
  });
  return records;
}

// The records of a file, each as its 118 bytes.
std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 118 <= bytes.size(); at += 118)
    records.push_back(bytes.substr(at, 118));
  return records;
}

// Callers as a board's nodes write them, each with its own line, name, place, speed and times.
std::string Callers(int count, int first = 0) {
  static const std::uint16_t kSpeeds[] = {2400, 9600, 14400, 28800, 33600};
  auto time = [](int minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return std::string(text);
  };
  std::string bytes;
  for (int i = first; i < first + count; ++i) {
    bytes += Record({.line = static_cast<std::uint8_t>(1 + i % 4),
                     .name = "Caller " + std::to_string(i),
                     .location = "Town " + std::to_string(i * 7),
                     .speed = kSpeeds[i % 5],
                     .logOn = time(420 + 13 * i),
                     .logOff = time(431 + 13 * i)});
  }
  return bytes;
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

TEST(CallerRecord, SpeedIsUnsigned) {
  EXPECT_EQ(CallerSpeed(AsRecord(Record({.speed = 65535}))), 65535);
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
// is given the rest of a second to grow to the whole record; what stays short is left out. A
// file that grew while it was read is read again once it has stood still for 0.2 s; one still
// growing when the second is over is read as it stood, and said to be changing.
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
    bool stillChanging = false;
  } cases[] = {
      {.what = "completed after 200 ms",
       .whole = 2,
       .torn = 50,
       .growth = {{200, 68}},
       .records = 3,
       .partial = 0,
       .minWait = 400,
       .maxWait = 500},
      {.what = "completed after 200 ms behind a block of records",
       .whole = 600,
       .torn = 1,
       .growth = {{200, 117}},
       .records = 601,
       .partial = 0,
       .minWait = 400,
       .maxWait = 500},
      {.what = "completed in two writes",
       .whole = 0,
       .torn = 10,
       .growth = {{100, 50}, {400, 58}},
       .records = 1,
       .partial = 0,
       .minWait = 600,
       .maxWait = 700},
      {.what = "completed, then the next record torn and completed",
       .whole = 1,
       .torn = 60,
       .growth = {{100, 58 + 20}, {700, 98}},
       .records = 3,
       .partial = 0,
       .minWait = 900,
       .maxWait = 1000},
      {.what = "grows, but not to the whole record",
       .whole = 2,
       .torn = 50,
       .growth = {{200, 20}},
       .records = 2,
       .partial = 70,
       .minWait = 1000,
       .maxWait = 1100,
       .stillChanging = true},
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
    EXPECT_EQ(damage.stillChanging, c.stillChanging);
    EXPECT_GE(Waited(), c.minWait);
    EXPECT_LE(Waited(), c.maxWait);
    pc::script::OnDelay(nullptr);  // its captures end with this case
  }
}

// A node that crashed K bytes into its record, the other nodes appending whole records after
// it: every whole record on both sides comes in file order, the K bytes are left out and named
// exactly, and nothing waits for them, whichever field the crash cut.
TEST_F(CallerFileTest, ACrashedNodesFragmentIsLeftOutExactly) {
  const std::string before = Callers(16), after = Callers(16, 16);
  const std::string cut = Callers(1, 40);
  for (std::size_t k = 1; k < kCallerRecordBytes; ++k) {
    SCOPED_TRACE("a fragment of " + std::to_string(k) + " bytes");
    pc::script::Reset();
    WriteFile("lastcall.bbs", before + cut.substr(0, k) + after);
    int exitCode = -1;
    CallerFileDamage damage;
    ASSERT_EQ(ReadAll(exitCode, &damage), Split(before + after));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(damage.tear.exact());
    EXPECT_EQ(damage.tear.offset, before.size());
    EXPECT_EQ(damage.tear.bytes, k);
    EXPECT_EQ(damage.impossibleRecords, 0u);
    EXPECT_EQ(damage.partialBytes, 0u);
    EXPECT_EQ(Waited(), 0);
  }
}

// Where the two alignments do not meet at a gap shorter than a record (a fragment and then a
// record still being written, two crashes, a record with odd times beside the fragment), the
// records each alignment holds are read and the stretch between is left out, from its first
// byte; a fragment at the very start is exact. A file with no record of another alignment is read
// as always: its records as they are, damaged or odd, and a rest at the end waited for.
TEST_F(CallerFileTest, ATearNotLocatedExactlyLeavesOutTheStretchBetween) {
  const std::string a = Callers(4), b = Callers(3, 10), c = Callers(3, 20);
  const std::string cut = Callers(2, 30);
  std::string odd = Callers(1, 40);
  odd[105] = 4;
  odd.replace(106, 5, "7:05\0", 5);  // a log-on time of four characters: shown as it is
  std::string damaged = Callers(1, 50);
  damaged[73] = 26;  // a location longer than its field
  struct Case {
    const char* what;
    std::string content;
    std::string read;        // the records read
    bool tear = false;       // one found
    std::size_t offset = 0;  // its first byte
    std::size_t bytes = 0;   // and how many
    std::size_t partial = 0;
    std::size_t impossible = 0;
    bool waits = false;
    bool exact = false;
  } cases[] = {
      {.what = "a fragment, then a record being written",
       .content = a + cut.substr(0, 50) + b + cut.substr(118, 30),
       .read = a,
       .tear = true,
       .offset = a.size(),
       .bytes = 50 + b.size() + 30},
      {.what = "two fragments",
       .content = a + cut.substr(0, 50) + b + cut.substr(118, 30) + c,
       .read = a + c,
       .tear = true,
       .offset = a.size(),
       .bytes = 50 + b.size() + 30},
      {.what = "a fragment after a record with odd times",
       .content = a + odd + cut.substr(0, 40) + b,
       .read = a + b,
       .tear = true,
       .offset = a.size(),
       .bytes = 118 + 40},
      {.what = "a fragment at the start",
       .content = cut.substr(48, 70) + b,
       .read = b,
       .tear = true,
       .offset = 0,
       .bytes = 70,
       .exact = true},
      {.what = "odd and damaged records, then a record being written",
       .content = a + odd + damaged + b + cut.substr(0, 40),
       .read = a + odd + b,
       .partial = 40,
       .impossible = 1,
       .waits = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", c.content);
    int exitCode = -1;
    CallerFileDamage damage;
    EXPECT_EQ(ReadAll(exitCode, &damage), Split(c.read));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(damage.tear.found, c.tear);
    EXPECT_EQ(damage.tear.exact(), c.exact);
    if (c.tear) {
      EXPECT_EQ(damage.tear.offset, c.offset);
      EXPECT_EQ(damage.tear.bytes, c.bytes);
    }
    EXPECT_EQ(damage.partialBytes, c.partial);
    EXPECT_EQ(damage.impossibleRecords, c.impossible);
    EXPECT_EQ(Waited() >= 1000, c.waits) << Waited();
  }
}

// Another BBS's records under the same name (82 or 86 bytes each): when three in four or more
// of eight or more whole records break the length rule, the file holds none of this BBS's
// records, judged before any wait or tear search. Fewer, or fewer impossible, and it is read
// as a damaged file.
TEST_F(CallerFileTest, AnotherBbsesRecordsAreNoCallerRecords) {
  const auto other = OtherBbsRecords;
  auto withImpossible = [](int records, int impossible) {
    std::string bytes = Callers(records);
    for (int i = 0; i < impossible; ++i) bytes[i * 118 + 111] = 9;  // a log-off time of 9
    return bytes;
  };
  struct Case {
    const char* what;
    std::string content;
    bool notCallerRecords;
  } cases[] = {
      {"59 records of 82 bytes: 41 of 118", other(59, 82), true},
      {"60 records of 86 bytes, with a rest", other(60, 86), true},
      {"6 of 8 impossible", withImpossible(8, 6), true},
      {"5 of 8 impossible", withImpossible(8, 5), false},
      {"7 of 7 impossible", withImpossible(7, 7), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", c.content);
    int exitCode = -1;
    CallerFileDamage damage;
    std::vector<std::string> records = ReadAll(exitCode, &damage);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(damage.notCallerRecords, c.notCallerRecords);
    if (c.notCallerRecords) {
      // A file of whole records is judged by them once they are taken; the bulletin then
      // shows none of them.
      if (c.content.size() % 118 != 0) {
        EXPECT_TRUE(records.empty());
      }
      EXPECT_FALSE(damage.tear.found);
      EXPECT_EQ(damage.partialBytes, 0u);
      EXPECT_EQ(Waited(), 0);
    }
  }
}

// A file changed just now is watched until its size and time of change have stood still for
// 0.2 s, then read; one left alone that long, or whose time of change lies ahead of the clock
// (a share's clock), is read at once. A BBS rewriting it in place meanwhile is waited out, also
// where the file is seen empty with the time of change of the file before (as a truncated
// file may be for a moment).
TEST_F(CallerFileTest, AFileChangedJustNowIsReadOnceItStandsStill) {
  const std::string twenty = Callers(20);
  struct Case {
    const char* what;
    std::size_t atStart;  // records there when the run begins
    int ageSeconds;       // the time of change so long before the clock (negative: ahead)
    bool rewriting;       // the BBS writes the rest, a record every 20 ms
    int minWait, maxWait;
  } cases[] = {
      {"left alone", 20, 60, false, 0, 0},
      {"changed just now", 20, 0, false, 200, 220},
      {"its time ahead of the clock", 20, -60, false, 0, 0},
      {"rewritten in place", 5, 0, true, 15 * 20 + 200, 15 * 20 + 240},
      {"seen truncated, its time old", 0, 60, true, 20 * 20 + 200, 20 * 20 + 240},
      {"empty, left alone", 0, 60, false, 200, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", twenty.substr(0, c.atStart * 118));
    // The write dates it now; a time set is whole seconds on some systems.
    if (c.ageSeconds != 0) {
      std::filesystem::last_write_time(
          "lastcall.bbs",
          std::filesystem::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds));
    }
    std::size_t written = c.atStart;
    pc::script::OnDelay([&](int) {
      if (!c.rewriting || written == 20) return;
      std::ofstream("lastcall.bbs", std::ios::binary | std::ios::app)
          << twenty.substr(written++ * 118, 118);
    });
    int exitCode = -1;
    CallerFileDamage damage;
    EXPECT_EQ(ReadAll(exitCode, &damage, /*justWritten=*/true),
              Split(c.rewriting ? twenty : twenty.substr(0, c.atStart * 118)));
    pc::script::OnDelay(nullptr);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(AnyLeftOut(damage));
    EXPECT_GE(Waited(), c.minWait);
    EXPECT_LE(Waited(), c.maxWait);
  }
}

// The BBS truncates and rewrites the file between the look at it and the read: the change is
// seen after the read, and the file read again from its start once it stands still. One that
// goes on changing past the second is read as it stood, and said to be changing. The system
// may show a truncated file's new size before its new time of change: a file seen to change is
// watched standing still, whatever its time of change says.
TEST_F(CallerFileTest, AFileRewrittenWhileReadIsReadAgain) {
  static std::string now;
  static bool oldTime;
  const std::string old = Callers(20), rewritten = Callers(20, 100);
  struct Case {
    const char* what;
    int atRead;    // records of the rewrite there at the first read
    bool oldTime;  // they show the time of change of the file before
    bool settles;  // the rest then written at once, else the BBS never stops
  } cases[] = {
      {"then left alone", 7, false, true},
      {"never left alone", 7, false, false},
      {"its new size seen before its new time", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", old);
    now = rewritten.substr(0, c.atRead * 118);
    oldTime = c.oldTime;
    // At the first read the BBS has truncated it and written its first records.
    pc::SetFileFaultHook([](pc::FileOp op, std::string_view path, std::size_t&) {
      if (op == pc::FileOp::Read && path.find("lastcall") != std::string_view::npos &&
          !now.empty()) {
        const auto before = std::filesystem::last_write_time("lastcall.bbs");
        WriteFile("lastcall.bbs", now);
        if (oldTime) std::filesystem::last_write_time("lastcall.bbs", before);
        now.clear();
      }
      return std::uint16_t{0};
    });
    int step = 0;
    pc::script::OnDelay([&](int) {
      if (c.settles) {
        if (step++ == 0) WriteFile("lastcall.bbs", rewritten);
      } else {
        WriteFile("lastcall.bbs", rewritten.substr(0, (step++ % 20 + 1) * 118));
      }
    });
    int exitCode = -1;
    CallerFileDamage damage;
    std::vector<std::string> records = ReadAll(exitCode, &damage);
    pc::script::OnDelay(nullptr);
    pc::SetFileFaultHook(nullptr);
    EXPECT_EQ(exitCode, 0);
    if (c.settles) {
      EXPECT_EQ(records, Split(rewritten));
      EXPECT_FALSE(AnyLeftOut(damage));
      EXPECT_GE(Waited(), 200);
      EXPECT_LE(Waited(), 300);
    } else {
      EXPECT_TRUE(damage.stillChanging);
      EXPECT_EQ(Waited(), 1000);
    }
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

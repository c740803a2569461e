// lastcall.bbs read from its end: the newest records wanted and forward from the oldest of them,
// as a whole read gives them, whatever size the reads come in; a record being written, a
// crashed node's fragment in the part read and before it, damaged records and another BBS's
// file, each told for the part read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "generator/bulletin_files.h"
#include "generator/caller_file.h"
#include "platform/pc.h"
#include "platform/scripted.h"

using namespace bulletin_test;

namespace {

// Callers as nodes write them: each its own line, name, place, speed and times of day.
std::string Calls(int count, int first = 0) {
  std::string bytes;
  for (int i = first; i < first + count; ++i) {
    char on[8], off[8];
    std::snprintf(on, sizeof on, "%02d:%02d", (7 + i / 60) % 24, i % 60);
    std::snprintf(off, sizeof off, "%02d:%02d", (7 + i / 60) % 24, (i + 9) % 60);
    bytes += Record({.line = static_cast<std::uint8_t>(1 + i % 7),
                     .name = "Caller " + std::to_string(i),
                     .location = "Town " + std::to_string(i % 97),
                     .speed = static_cast<std::uint16_t>(i % 3 ? 14400 : 2400),
                     .logOn = on,
                     .logOff = off});
  }
  return bytes;
}

std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 118 <= bytes.size(); at += 118)
    records.push_back(bytes.substr(at, 118));
  return records;
}

int Waited() {
  int ms = 0;
  for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
    if (e.kind == pc::script::SpeakerEvent::Wait) ms += e.value;
  }
  return ms;
}

struct Read {
  int exitCode = -1;
  std::vector<std::string> records;  // forward from where the reading from the end stopped
  CallerFileDamage damage;
};

// lastcall.bbs in the current directory read from its end until `wanted` records that
// `listed` takes lie behind, then forward, as the loop over the records reads it for the
// newest callers (and all again when it changed while read).
Read FromEnd(std::size_t wanted, bool (*listed)(const CallerRecord&) = nullptr) {
  static Read read;
  static std::size_t most;
  static bool (*take)(const CallerRecord&);
  read = Read{};
  most = wanted;
  take = listed;
  read.exitCode = pc::script::Run([] {
    static CallerFile file;
    OpenCallerFile(file, "lastcall.bbs");
    do {
      read.records.clear();
      std::size_t seen = 0;
      ReadCallerFileFromEnd(file, [&](const CallerRecord& record) {
        if ((take == nullptr || take(record)) && ++seen >= most) return TailVerdict::Enough;
        return TailVerdict::More;
      });
      ForEachCaller(file, [&](const CallerRecord& record) {
        read.records.emplace_back(reinterpret_cast<const char*>(record.bytes), 118);
      });
    } while (ReadCallerFileAgain(file));
    read.damage = file.damage;
  });
  return read;
}

// The newest `n` of these records, or all.
std::vector<std::string> Newest(const std::string& bytes, std::size_t n) {
  std::vector<std::string> all = Split(bytes);
  if (n < all.size()) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
  return all;
}

// Records compared by what tells them apart here, their names, where a failure shows them;
// then byte for byte.
void ExpectRecords(const std::vector<std::string>& read, const std::vector<std::string>& expected) {
  auto names = [](const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& r : records) text += r.substr(2, static_cast<std::uint8_t>(r[1])) + ",";
    return text;
  };
  ASSERT_EQ(names(read), names(expected));
  EXPECT_TRUE(read == expected) << "the same names, other bytes";
}

class CallerFileEndTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::script::Reset(); }
  TempDir dir;
};

// Reads of any size (as a share or a signal may cut them, down to one byte; a byte short of a
// record or of a block): the newest records come whole and in file order, from the one
// wanted, in a file of whole records and in one whose last record a node is still writing;
// with more wanted than there are, every record.
TEST_F(CallerFileEndTest, TheNewestRecordsWhateverSizeTheReadsCome) {
  const std::string calls = Calls(1300);
  const std::size_t cuts[] = {0, 1, 117, 119, 1000, 118 * 512 - 1};
  const std::size_t wanted[] = {1, 20, 512, 513, 1299, 1300, 5000};
  for (std::size_t cut : cuts) {
    for (std::size_t n : wanted) {
      for (bool writing : {false, true}) {
        SCOPED_TRACE("reads of at most " + std::to_string(cut) + " bytes, " + std::to_string(n) +
                     " wanted" + (writing ? ", the last record being written" : ""));
        pc::script::Reset();
        const std::string late = Calls(1, 9000);
        WriteFile("lastcall.bbs", calls + (writing ? late.substr(0, 50) : ""));
        LeftAlone("lastcall.bbs");
        if (cut != 0) {
          static std::size_t most;
          most = cut;
          pc::script::ShortenReads("lastcall", [](std::size_t) { return most; });
        }
        // The rest arrives 200 ms into the wait for it.
        pc::script::OnDelay([&](int elapsed) {
          if (writing && elapsed >= 200 && elapsed < 220) {
            std::ofstream("lastcall.bbs", std::ios::binary | std::ios::app) << late.substr(50);
          }
        });
        const Read read = FromEnd(n);
        pc::script::OnDelay(nullptr);
        EXPECT_EQ(read.exitCode, 0);
        // The record being written is awaited, and the file, changed while read, is read again:
        // the newest of what it then holds.
        ExpectRecords(read.records, Newest(calls + (writing ? late : ""), n));
        EXPECT_FALSE(AnyLeftOut(read.damage));
        if (writing) {
          EXPECT_GE(Waited(), 200);
        } else {
          EXPECT_EQ(Waited(), 0);
        }
      }
    }
  }
}

// A crashed node's K bytes, other nodes' records after it. In the part read (the first block's
// worth of the end is looked through, then twice as much, and so on, as the reading goes back)
// it is found and left out exactly, the records on both sides read; before it, the part's
// records are read where the end puts them and the fragment is told by its size, which the
// length gives, before the part. Nothing waits for it. The reads come in pieces of 1000 bytes.
TEST_F(CallerFileEndTest, ACrashedNodesFragmentInThePartReadAndBeforeIt) {
  const std::string before = Calls(700), after = Calls(600, 700);
  const std::string cut = Calls(1, 5000);
  for (std::size_t k : {1, 50, 105, 117}) {
    struct Case {
      std::size_t wanted;
      bool found;  // the fragment lies in the part read
    } cases[] = {{20, false}, {512, false}, {600, true}, {601, true}, {2000, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(k) + " bytes, " + std::to_string(c.wanted) + " wanted");
      pc::script::Reset();
      WriteFile("lastcall.bbs", before + cut.substr(0, k) + after);
      LeftAlone("lastcall.bbs");
      pc::script::ShortenReads("lastcall", [](std::size_t) { return std::size_t{1000}; });
      const Read read = FromEnd(c.wanted);
      EXPECT_EQ(read.exitCode, 0);
      ExpectRecords(read.records, Newest(before + after, c.wanted));
      EXPECT_EQ(read.damage.tear.found, c.found);
      if (c.found) {
        EXPECT_TRUE(read.damage.tear.exact());
        EXPECT_EQ(read.damage.tear.offset, before.size());
        EXPECT_EQ(read.damage.tear.bytes, k);
        EXPECT_EQ(read.damage.fragmentBytes, 0u);
      } else {
        EXPECT_EQ(read.damage.fragmentBytes, k);
        EXPECT_EQ(read.damage.fragmentBefore, before.size() + k + (600 - c.wanted) * 118);
      }
      EXPECT_TRUE(AnyLeftOut(read.damage));
      EXPECT_EQ(read.damage.partialBytes, 0u);
      EXPECT_EQ(Waited(), 0);
    }
  }
}

// Damaged records are told for the part read only; hidden and other records the reader does
// not list are read past until it has the ones it wants.
TEST_F(CallerFileEndTest, DamagedAndUnlistedRecordsInThePartRead) {
  std::string calls = Calls(1000);
  for (std::size_t at : {10u, 980u, 995u}) calls[at * 118 + 73] = 26;    // locations too long
  for (std::size_t at = 900; at < 990; ++at) calls[at * 118 + 117] = 1;  // hidden
  WriteFile("lastcall.bbs", calls);
  LeftAlone("lastcall.bbs");
  const Read read = FromEnd(20, [](const CallerRecord& r) { return !CallerHidden(r); });
  EXPECT_EQ(read.exitCode, 0);
  // 9 listed after the hidden ones (one of those 10 damaged), 11 before them.
  std::vector<std::string> expected;
  for (std::size_t at = 889; at < 1000; ++at) {
    if (at != 980 && at != 995) expected.push_back(calls.substr(at * 118, 118));
  }
  ExpectRecords(read.records, expected);
  EXPECT_EQ(read.damage.impossibleRecords, 2u);
  EXPECT_EQ(read.damage.firstImpossibleOffset, 980u * 118);
}

// Another BBS's records, a whole number of 118 bytes or not: the part read is judged as a whole
// file is, however far back that takes the reading. A board whose newest records are damaged
// in a stretch is read back past it to enough of its own records.
TEST_F(CallerFileEndTest, WhoseRecordsThePartReadHolds) {
  std::string damagedEnd = Calls(700);
  for (std::size_t at = 600; at < 700; ++at) damagedEnd[at * 118 + 111] = 9;
  struct Case {
    const char* what;
    std::string content;
    bool notCallerRecords;
    std::size_t records;
  } cases[] = {
      {"records of 82 bytes, 41 of 118", OtherBbsRecords(59, 82), true, 0},
      {"records of 86 bytes and a rest", OtherBbsRecords(2000, 86), true, 0},
      {"100 damaged records at the end", damagedEnd, false, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("lastcall.bbs", c.content);
    LeftAlone("lastcall.bbs");
    const Read read = FromEnd(20);
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.damage.notCallerRecords, c.notCallerRecords);
    if (!c.notCallerRecords) {
      // Read back past the 100 until they are fewer than three in four of the part: 34 before.
      std::vector<std::string> expected = Newest(damagedEnd, 134);
      expected.resize(34);
      ExpectRecords(std::vector<std::string>(read.records.begin(), read.records.begin() + 34),
                    expected);
      EXPECT_EQ(read.records.size(), 34u);
      EXPECT_EQ(read.damage.impossibleRecords, 100u);
    }
  }
}

// A node appending whole records while the run reads from the end: the file changed while read
// is read again once it stands still, with the newest records of what it then holds.
TEST_F(CallerFileEndTest, ANodeAppendingWhileTheEndIsRead) {
  const std::string calls = Calls(2000), more = Calls(3, 2000);
  WriteFile("lastcall.bbs", calls);
  LeftAlone("lastcall.bbs");
  static std::string appended;
  appended = more;
  pc::SetFileFaultHook([](pc::FileOp op, std::string_view path, std::size_t&) {
    if (op == pc::FileOp::Read && path.find("lastcall") != std::string_view::npos &&
        !appended.empty()) {
      std::ofstream("lastcall.bbs", std::ios::binary | std::ios::app) << appended;
      appended.clear();
    }
    return std::uint16_t{0};
  });
  const Read read = FromEnd(10);
  pc::SetFileFaultHook(nullptr);
  EXPECT_EQ(read.exitCode, 0);
  ExpectRecords(read.records, Newest(calls + more, 10));
  EXPECT_FALSE(AnyLeftOut(read.damage));
}

}  // namespace

// The key pump driven like a terminal: sequences split over reads, a lone Esc after the wait,
// a click's press and release in separate reads.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "key_pump_script.h"
#include "platform/machine.h"
#include "platform/scripted.h"

namespace {

using pump_test::Chunk;
using pump_test::PumpAll;
using pump_test::ScriptedInput;
using pump_test::TakeKeys;

class KeyPumpTest : public testing::Test {
 protected:
  ScriptedInput input;
  pc::term::KeyPump pump;
  // Also called by hand at the top of each loop pass, so that one case's unread chunks, clock and
  // half-decoded sequence don't reach the next.
  void SetUp() override {
    pc::script::Reset();
    input.chunks.clear();
    input.next = 0;
    input.now = 0;
    pc::term::ResetKeyPump(pump, input, 25);
  }
  void TearDown() override { pc::script::Reset(); }
};

// An extended key takes two entries in keys, a 0 and then its scan code, so F10 is {0, 0x44}; a
// character takes one.
struct Split {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

// The last row expects nothing from the two mouse reports: they must be swallowed whole, with none
// of their digits turning up as typed characters.
const Split kSplits[] = {
    {"F10, CSI number", "\x1b[21~", {0, 0x44}},
    {"Up, CSI letter", "\x1b[A", {0, 0x48}},
    {"F1, SS3", "\x1bOP", {0, 0x3B}},
    {"e acute, UTF-8", "\xc3\xa9", {0x82}},
    {"keys around F10", "a\x1b[21~b", {'a', 0, 0x44, 'b'}},
    {"mouse report then F10", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[21~", {0, 0x44}},
};

TEST_F(KeyPumpTest, SequenceSplitInTwoReadsAtEveryByteGivesTheSameKeys) {
  for (const Split& s : kSplits) {
    // Starts at 1 and stops before the size so that neither half is empty; an empty chunk would
    // mean the end of input.
    for (std::size_t at = 1; at < s.bytes.size(); ++at) {
      SCOPED_TRACE(std::string(s.name) + ", split after byte " + std::to_string(at));
      SetUp();
      input.chunks = {{0, s.bytes.substr(0, at)}, {10, s.bytes.substr(at)}};
      PumpAll(pump, input);
      EXPECT_EQ(TakeKeys(pump), s.keys);
    }
  }
}

TEST_F(KeyPumpTest, SequenceOneByteAReadWithPausesShorterThanTheWaitGivesTheSameKeys) {
  for (const Split& s : kSplits) {
    SCOPED_TRACE(s.name);
    SetUp();
    for (std::size_t i = 0; i < s.bytes.size(); ++i) {
      // Each gap is 5 ms short of the wait, but the gaps add up: the last byte of F10 comes four
      // gaps after its Esc, well beyond one wait. The keys come out right only if the wait is
      // counted anew from each byte.
      input.chunks.push_back({i * (pc::term::kEscapeWaitMs - 5), s.bytes.substr(i, 1)});
    }
    PumpAll(pump, input);
    EXPECT_EQ(TakeKeys(pump), s.keys);
  }
}

TEST_F(KeyPumpTest, LoneEscIsTheEscKeyOnceTheWaitHasRunOut) {
  input.chunks = {{0, "\x1b"}};
  pc::term::Pump(pump, 15);
  EXPECT_TRUE(TakeKeys(pump).empty()) << "Esc given before the wait ran out";
  pc::term::Pump(pump, 100);
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{27}));
  EXPECT_GE(input.now, static_cast<std::uint64_t>(pc::term::kEscapeWaitMs));
}

TEST_F(KeyPumpTest, BytesAfterTheWaitAreKeysOfTheirOwn) {
  // The Esc has already been given as a key when the rest arrives 20 ms too late, so the same
  // bytes that would be Up are now three characters.
  input.chunks = {{0, "\x1b"}, {pc::term::kEscapeWaitMs + 20, "[A"}};
  PumpAll(pump, input);
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{27, '[', 'A'}));
}

TEST_F(KeyPumpTest, WaitWithoutEndReturnsAtTheDeadlineOfAPendingSequence) {
  input.chunks = {{0, "\x1b"}};
  // Takes in the Esc first, so that a sequence is pending. Nothing else is scripted, which leaves
  // its deadline as the only thing that can end the next call.
  pc::term::Pump(pump, 15);
  pc::term::Pump(pump, -1);  // must not wait past the sequence's deadline
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{27}));
}

struct Status {
  std::uint16_t buttons, x, y;
};
Status Read(pc::term::KeyPump& pump) {
  Status s{};
  pc::real::ReadMouseStatus(pump.mouse, s.buttons, s.x, s.y);
  return s;
}

TEST_F(KeyPumpTest, ClickWithPressAndReleaseInSeparateReadsFollowsTheButton) {
  struct Button {
    const char* name;
    char code;
    // The button's bit in the mouse status. Shifted right by one it is also the button's number
    // for the press count: 1 gives 0 for left, 2 gives 1 for right.
    std::uint16_t bit;
  };
  for (Button b : {Button{"left", '0', 1}, Button{"right", '2', 2}}) {
    SCOPED_TRACE(b.name);
    SetUp();
    pump.takeMouse = true;
    std::string press = std::string("\x1b[<") + b.code + ";40;13M";
    std::string release = std::string("\x1b[<") + b.code + ";40;13m";
    // The press is cut after its first semicolon. The two 15 ms pumps below cover both halves and
    // stop long before the release at 150 ms.
    input.chunks = {{0, press.substr(0, 5)}, {5, press.substr(5)}, {150, release}, {160, "x"}};
    pc::term::Pump(pump, 15);
    pc::term::Pump(pump, 15);
    EXPECT_EQ(Read(pump).buttons, b.bit) << "held after the press";
    // Read again with no pump between: reading the status must not itself let the button go.
    EXPECT_EQ(Read(pump).buttons, b.bit) << "still held while no release came";
    PumpAll(pump, input);
    EXPECT_EQ(Read(pump).buttons, 0) << "released";
    EXPECT_EQ(pc::real::TakePressCount(pump.mouse, b.bit >> 1), 1);
    EXPECT_EQ(TakeKeys(pump), (std::vector<int>{'x'}));
  }
}

TEST_F(KeyPumpTest, CtrlCRaisesTheBreakAndLaterKeysStayQueued) {
  input.chunks = {{0, "a\x03"}, {20, "b"}};
  PumpAll(pump, input);
  EXPECT_TRUE(pc::BreakPending());
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{'a', 'b'}));
}

TEST_F(KeyPumpTest, EndOfInputIsABreak) {
  input.chunks = {};
  pc::term::Pump(pump, 15);
  EXPECT_FALSE(pump.inputEnded) << "a time-out is no end";
  // An empty chunk is a read that returns no bytes, unlike an empty script, where nothing arrives
  // and the pump merely times out.
  input.chunks = {{20, ""}};
  pc::term::Pump(pump, 50);
  EXPECT_TRUE(pump.inputEnded);
  EXPECT_TRUE(pc::BreakPending());
}

}  // namespace

namespace {

TEST_F(KeyPumpTest, WaitTakesInTheReleaseOfAClickAndTheKeysAfterIt) {
  // What the toolkit does with a button seen down: a 200 ms wait, then the press count, then
  // the mouse status again. The release came 150 ms after the press, the keys after it.
  pump.takeMouse = true;
  input.chunks = {{0, "\x1b[<0;40;13M"}, {150, "\x1b[<0;40;13m"}, {170, "\x1b[A\r"}};
  // Takes only what is there already and leaves the clock at 0, so the wait that follows ends at
  // exactly 200.
  pc::term::PumpArrived(pump);
  EXPECT_EQ(Read(pump).buttons, 1);
  pc::term::PumpFor(pump, 200);
  EXPECT_EQ(input.now, 200u) << "the wait lasts its time";
  EXPECT_EQ(pc::real::TakePressCount(pump.mouse, 0), 1);
  EXPECT_EQ(Read(pump).buttons, 0) << "the release was taken in during the wait";
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{0, 0x48, 13}));
}

TEST_F(KeyPumpTest, HeldButtonStaysDownThroughWaitsUntilItsRelease) {
  pump.takeMouse = true;
  input.chunks = {{0, "\x1b[<2;40;13M"}, {600, "\x1b[<2;40;13m"}, {610, "q"}};
  pc::term::PumpArrived(pump);
  for (int wait = 1; wait <= 2; ++wait) {
    pc::term::PumpFor(pump, 200);
    EXPECT_EQ(Read(pump).buttons, 2) << "after wait " << wait;
  }
  pc::term::PumpFor(pump, 200);
  // The third wait ends at 600 ms, just as the release falls due, so this picks it up if the wait
  // stopped short of reading it.
  pc::term::PumpArrived(pump);
  EXPECT_EQ(Read(pump).buttons, 0);
  EXPECT_EQ(pc::real::TakePressCount(pump.mouse, 1), 1);
  pc::term::PumpFor(pump, 50);
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{'q'}));
}

TEST_F(KeyPumpTest, WaitEndsEarlyOnCtrlC) {
  input.chunks = {{30, "\x03"}};
  pc::term::PumpFor(pump, 1000);
  EXPECT_TRUE(pc::BreakPending());
  EXPECT_LT(input.now, 1000u);
}

struct LineEnds {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<int> keys;
};

// Only an LF straight after a CR and within the wait is dropped. A key between them or a long
// pause makes it a key of its own, and each CR counts, so CR CR LF is two Enters.
TEST_F(KeyPumpTest, CrLfIsOneEnterAndALoneLfIsCtrlJ) {
  const LineEnds cases[] = {
      {"CR LF in one read", {{0, "\r\n"}}, {13}},
      {"CR LF in two reads within the wait", {{0, "\r"}, {10, "\n"}}, {13}},
      {"LF long after the CR", {{0, "\r"}, {200, "\n"}}, {13, 10}},
      {"lone LF", {{0, "\n"}}, {10}},
      {"LF CR", {{0, "\n\r"}}, {10, 13}},
      {"CR CR LF", {{0, "\r\r\n"}}, {13, 13}},
      {"CR, a key, LF", {{0, "\ra\n"}}, {13, 'a', 10}},
      {"CR LF CR LF", {{0, "\r\n\r\n"}}, {13, 13}},
  };
  for (const LineEnds& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    input.chunks = c.chunks;
    PumpAll(pump, input);
    EXPECT_EQ(TakeKeys(pump), c.keys);
  }
}

// Input as it comes from a real hand and terminal: keys, sequences, mouse reports and noise,
// split at random points into reads with random pauses. Whatever came before, an F10 sent
// after a pause still comes out as F10, and the keys before it in their order.
TEST_F(KeyPumpTest, FinalF10ComesOutWhateverCameBeforeAndHoweverItWasSplit) {
  const std::string pieces[] = {"a",      "\x1b[A",        "\x1bOP",        "\x1b[21~",
                                "\x1b",   "\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<35;11;5M",
                                "\r\n",   "\xc3\xa9",      "\x1b[1;5C",     "\x1b[M !!",
                                "\x1b[<", "\xff",          "\x1b[99;",      "\x03"};
  // A fixed seed makes every run repeat the same rounds, so the round number in a failure is
  // enough to find it again.
  std::mt19937 random(12);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SetUp();
    pump.takeMouse = true;
    std::string bytes;
    int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % std::size(pieces)];
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < bytes.size();) {
      std::size_t n = 1 + random() % 6;
      input.chunks.push_back({at, bytes.substr(i, n)});
      i += n;
      // About one pause in three may last up to nearly two waits and so break a sequence up; the
      // others stay under 10 ms.
      at += random() % 3 == 0 ? random() % (2 * pc::term::kEscapeWaitMs) : random() % 10;
    }
    // The pause outlasts the wait, so an unfinished piece such as Esc [ < is given up before F10's
    // own Esc arrives.
    input.chunks.push_back({at + pc::term::kEscapeWaitMs + 50, "\x1b[21~"});
    std::vector<int> keys;
    for (int guard = 0; guard < 10000 && !input.Done(); ++guard) {
      pc::term::Pump(pump, static_cast<int>(random() % 40));
      for (int k : TakeKeys(pump)) keys.push_back(k);
    }
    PumpAll(pump, input);
    for (int k : TakeKeys(pump)) keys.push_back(k);
    // Must stop the test here, since size() - 2 would wrap around on a shorter list.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], 0);
    EXPECT_EQ(keys.back(), 0x44);
  }
}

}  // namespace

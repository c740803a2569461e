// The key pump driven like a terminal: sequences split over reads, a lone Esc after the wait,
// a click's press and release in separate reads.
#include <gtest/gtest.h>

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
  void SetUp() override {
    pc::script::Reset();
    input.chunks.clear();
    input.next = 0;
    input.now = 0;
    pc::term::ResetKeyPump(pump, input, 25);
  }
  void TearDown() override { pc::script::Reset(); }
};

struct Split {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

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
  input.chunks = {{0, "\x1b"}, {pc::term::kEscapeWaitMs + 20, "[A"}};
  PumpAll(pump, input);
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{27, '[', 'A'}));
}

TEST_F(KeyPumpTest, WaitWithoutEndReturnsAtTheDeadlineOfAPendingSequence) {
  input.chunks = {{0, "\x1b"}};
  pc::term::Pump(pump, 15);
  pc::term::Pump(pump, -1);  // must not wait past the sequence's deadline
  EXPECT_EQ(TakeKeys(pump), (std::vector<int>{27}));
}

struct Status {
  std::uint16_t buttons, x, y;
};
Status Read(pc::term::KeyPump& pump) {
  Status s{};
  pc::term::ReadMouseStatus(pump.mouse, s.buttons, s.x, s.y);
  return s;
}

TEST_F(KeyPumpTest, ClickWithPressAndReleaseInSeparateReadsFollowsTheButton) {
  struct Button {
    const char* name;
    char code;
    std::uint16_t bit;
  };
  for (Button b : {Button{"left", '0', 1}, Button{"right", '2', 2}}) {
    SCOPED_TRACE(b.name);
    SetUp();
    pump.takeMouse = true;
    std::string press = std::string("\x1b[<") + b.code + ";40;13M";
    std::string release = std::string("\x1b[<") + b.code + ";40;13m";
    input.chunks = {{0, press.substr(0, 5)}, {5, press.substr(5)}, {150, release}, {160, "x"}};
    pc::term::Pump(pump, 15);
    pc::term::Pump(pump, 15);
    EXPECT_EQ(Read(pump).buttons, b.bit) << "held after the press";
    EXPECT_EQ(Read(pump).buttons, b.bit) << "still held while no release came";
    PumpAll(pump, input);
    EXPECT_EQ(Read(pump).buttons, 0) << "released";
    EXPECT_EQ(pc::term::TakePressCount(pump.mouse, b.bit >> 1), 1);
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
  input.chunks = {{20, ""}};
  pc::term::Pump(pump, 50);
  EXPECT_TRUE(pump.inputEnded);
  EXPECT_TRUE(pc::BreakPending());
}

}  // namespace

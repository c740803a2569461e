// The Windows machine's key pump fed timed console records, as a hand and the console make
// them: a click's press and release 150 ms apart while the program waits, a button held,
// keys typed during a delay, a key held down, Ctrl-C, a resized window.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "platform/machine.h"
#include "platform/windows/key_pump.h"

namespace {

using pc::win::InputRecord;
using pc::win::KeyPump;

// Records that arrive at given times on a clock that only the waits move.
struct TimedSource : pc::win::InputSource {
  struct Timed {
    std::uint64_t at;
    InputRecord record;
  };
  std::deque<Timed> pending;
  std::uint64_t now = 1000;
  int endlessWaits = 0;  // waits with nothing ever to come: the script has run out

  bool Wait(int waitMs) override {
    if (!pending.empty() && pending.front().at <= now) return true;
    if (pending.empty() && waitMs < 0) {
      ++endlessWaits;
      pc::RaiseBreak();  // what a person would do at a hang; keeps the test from one
      return false;
    }
    if (!pending.empty() && (waitMs < 0 || pending.front().at <= now + waitMs)) {
      now = pending.front().at;
      return true;
    }
    now += static_cast<std::uint64_t>(waitMs);
    return false;
  }
  int Read(InputRecord* out, int max) override {
    int n = 0;
    while (n < max && !pending.empty() && pending.front().at <= now) {
      out[n++] = pending.front().record;
      pending.pop_front();
    }
    return n;
  }
  std::uint64_t NowMs() override { return now; }
};

InputRecord Key(std::uint16_t vk, char16_t ch, std::uint16_t repeat = 1) {
  InputRecord r;
  r.kind = InputRecord::Key;
  r.key.virtualKey = vk;
  r.key.ch = ch;
  r.key.repeatCount = repeat;
  return r;
}

InputRecord Mouse(int column, int row, std::uint32_t buttons) {
  InputRecord r;
  r.kind = InputRecord::Mouse;
  r.mouse.column = static_cast<std::int16_t>(column);
  r.mouse.row = static_cast<std::int16_t>(row);
  r.mouse.buttons = buttons;
  return r;
}

constexpr std::uint16_t kVkF10 = 0x79;

class WindowsKeyPump : public testing::Test {
 protected:
  TimedSource source;
  KeyPump pump;

  void SetUp() override {
    pc::ResetScreen(25);  // no break pending
    pump.source = &source;
    pump.mouseOn = true;
    pc::real::ResetMouse(pump.mouse, 25);
  }
  void TearDown() override { pc::ResetScreen(25); }
  void At(std::uint64_t ms, const InputRecord& r) { source.pending.push_back({1000 + ms, r}); }
  std::uint16_t Buttons() {
    std::uint16_t b, x, y;
    pc::real::ReadMouseStatus(pump.mouse, b, x, y);
    return b;
  }
};

TEST_F(WindowsKeyPump, AClickReleasedInALaterRecordIsSeenWhileTheProgramWaits) {
  for (std::uint32_t button : {pc::win::kLeftButton, pc::win::kRightButton}) {
    SCOPED_TRACE(button);
    source.now = 1000;
    At(0, Mouse(40, 12, 0));
    At(10, Mouse(40, 12, button));  // pressed
    At(160, Mouse(40, 12, 0));      // released 150 ms later
    At(400, Key(0x26, 0));          // then Up and F10
    At(450, Key(kVkF10, 0));
    // GetKey's way: a wait of 200 ms, then the buttons; the release arrives during the wait.
    pc::win::PumpDelay(pump, 50);
    EXPECT_NE(Buttons(), 0);
    pc::win::PumpDelay(pump, 200);
    EXPECT_EQ(Buttons(), 0);
    EXPECT_EQ(pc::real::TakePressCount(pump.mouse, button == pc::win::kLeftButton ? 0 : 1), 1);
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0);
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0x48);
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0);
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0x44);
    EXPECT_EQ(source.endlessWaits, 0);
  }
}

TEST_F(WindowsKeyPump, AButtonHeldStaysDownUntilItsReleaseArrives) {
  At(0, Mouse(40, 12, pc::win::kLeftButton));
  At(600, Mouse(40, 12, 0));
  for (int pass = 0; pass < 2; ++pass) {
    pc::win::PumpDelay(pump, 200);
    EXPECT_EQ(Buttons(), 1) << "after " << (pass + 1) * 200 << " ms";
  }
  pc::win::PumpDelay(pump, 200);
  pc::win::PumpDelay(pump, 200);
  EXPECT_EQ(Buttons(), 0);
  EXPECT_EQ(pc::real::TakePressCount(pump.mouse, 0), 1);
}

TEST_F(WindowsKeyPump, KeysTypedDuringADelayWaitInOrder) {
  At(20, Key('A', u'a'));
  At(40, Key('B', u'b'));
  At(60, Mouse(3, 3, 0));
  At(80, Key(kVkF10, 0));
  pc::win::PumpDelay(pump, 300);
  EXPECT_EQ(source.now, 1300u);  // the whole delay, not cut short by the keys
  ASSERT_TRUE(pc::win::PumpKeyWaiting(pump));
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'a');
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'b');
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0);
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0x44);
  EXPECT_FALSE(pc::win::PumpKeyWaiting(pump));
}

TEST_F(WindowsKeyPump, AKeyTestWaitsBrieflyAndAKeyReadWaitsPastMouseRecords) {
  At(100, Mouse(10, 10, 0));
  At(200, Mouse(11, 10, 0));
  At(500, Key('X', u'x'));
  EXPECT_FALSE(pc::win::PumpKeyWaiting(pump));
  EXPECT_EQ(source.now, 1000u + pc::win::kIdleWaitMs);
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'x');
  EXPECT_EQ(source.now, 1500u);
}

TEST_F(WindowsKeyPump, AKeyHeldDownComesAsOftenAsItRepeated) {
  At(0, Key('Z', u'z', 3));
  At(0, Key(0x28, 0, 2));  // Down, twice
  pc::win::TakeInInput(pump);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'z');
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0);
    EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0x50);
  }
}

TEST_F(WindowsKeyPump, CtrlCRaisesTheBreakAndEndsTheWait) {
  At(0, Key('A', u'a'));
  At(50, Key('C', 3));
  At(60, Key('B', u'b'));
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'a');
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 0);  // nothing more: the break is pending
  EXPECT_TRUE(pc::BreakPending());
  EXPECT_EQ(source.endlessWaits, 0);
  // A delay is cut short by it.
  std::uint64_t before = source.now;
  pc::win::PumpDelay(pump, 300);
  EXPECT_EQ(source.now, before);
}

TEST_F(WindowsKeyPump, AChangedWindowEndsAKeyWaitSoThatItIsPaintedAgain) {
  InputRecord resize;
  resize.kind = InputRecord::WindowSize;
  At(100, Mouse(10, 10, 0));
  At(200, resize);
  At(500, Key('X', u'x'));
  pc::win::Pump(pump, -1);
  EXPECT_EQ(source.now, 1200u);
  EXPECT_TRUE(pump.windowSized);
  EXPECT_EQ(pump.keys.count, 0u);
  // Not painted yet: the next wait is for the key, not ended by the same change again.
  EXPECT_EQ(pc::win::PumpReadKeyByte(pump), 'x');
  EXPECT_EQ(source.now, 1500u);
  EXPECT_EQ(source.endlessWaits, 0);
}

TEST_F(WindowsKeyPump, KeysComeOutInOrderWhateverMouseRecordsAndPausesCameBetween) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    source.pending.clear();
    source.now = 1000;
    pc::real::ResetMouse(pump.mouse, 25);
    pump.consoleMouse = {};
    std::vector<std::uint8_t> typed;
    std::uint64_t at = 0;
    int records = static_cast<int>(random() % 30);
    for (int i = 0; i < records; ++i) {
      at += random() % 300;  // pauses from none to most of a GetKey wait
      if (random() % 2) {
        At(at, Mouse(static_cast<int>(random() % 80), static_cast<int>(random() % 25),
                     static_cast<std::uint32_t>(random() % 4)));
      } else {
        char letter = static_cast<char>('a' + random() % 26);
        At(at, Key(static_cast<std::uint16_t>(letter - 'a' + 'A'), static_cast<char16_t>(letter)));
        typed.push_back(static_cast<std::uint8_t>(letter));
      }
    }
    At(at + random() % 300, Key(kVkF10, 0));
    // The program's way: delays and key tests in between, then reads until F10.
    std::vector<std::uint8_t> got;
    for (int pass = 0; pass < 1000 && (got.size() < 2 || got[got.size() - 2] != 0); ++pass) {
      if (random() % 3 == 0) pc::win::PumpDelay(pump, static_cast<std::uint16_t>(random() % 250));
      if (pc::win::PumpKeyWaiting(pump)) got.push_back(pc::win::PumpReadKeyByte(pump));
    }
    typed.push_back(0);
    typed.push_back(0x44);
    EXPECT_EQ(got, typed);
    EXPECT_EQ(source.endlessWaits, 0);
  }
}

TEST_F(WindowsKeyPump, TheMouseMovesTheDriverOnlyWhenOnAndAResizeIsNoted) {
  pump.mouseOn = false;
  At(0, Mouse(40, 12, pc::win::kLeftButton));
  InputRecord resize;
  resize.kind = InputRecord::WindowSize;
  At(0, resize);
  pc::win::TakeInInput(pump);
  EXPECT_EQ(Buttons(), 0);
  EXPECT_TRUE(pump.windowSized);
}

}  // namespace

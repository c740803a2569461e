// GetKey with the mouse as a hand uses it: a click's press and release some time apart, a
// button held, keys typed after them, a key long in coming; on the scripted machine's clock.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/keyboard.h"
#include "toolkit_fixture.h"

namespace {

using namespace tk;

// Codes GetKey gives until the script is used up.
std::vector<int> Keys(int count) {
  std::vector<int> codes;
  ps::Run([&] {
    for (int i = 0; i < count; ++i) codes.push_back(GetKey());
  });
  return codes;
}

TEST(TimedMouse, ClickOfATenthOfASecondIsOneButtonCodeAndKeysAfterItCome) {
  struct Case {
    const char* name;
    std::uint16_t buttons;
    int code;
  };
  for (Case c : {Case{"left", 1, MouseLeftButton}, Case{"right", 2, MouseRightButton}}) {
    SCOPED_TRACE(c.name);
    Boot(WithMouse());
    ps::PushMouseAt(100, 0, 0, c.buttons);
    ps::PushMouseAt(250, 0, 0, 0);  // released 150 ms later
    ps::PushScanAt(400, kScanUp);
    ps::PushKeyAt(450, '\r');
    ps::PushScanAt(500, 0x44);  // F10
    EXPECT_EQ(Keys(4), (std::vector<int>{c.code, KeyUp, KeyEnter, KeyF10}));
    EXPECT_EQ(ps::PendingInput(), 0u);
  }
}

TEST(TimedMouse, ButtonHeldRepeatsItsCodeEveryPauseUntilReleased) {
  Boot(WithMouse());
  ps::PushMouseAt(0, 0, 0, 1);
  ps::PushMouseAt(600, 0, 0, 0);  // held 600 ms
  ps::PushKeyAt(700, 'k');
  // The code once, then again after each 200 ms pause while still held.
  EXPECT_EQ(Keys(4), (std::vector<int>{MouseLeftButton, MouseLeftButton, MouseLeftButton, 'k'}));
  EXPECT_GE(ps::Clock(), 700u);
}

TEST(TimedMouse, KeysTypedWhileTheButtonIsDownComeAfterItInOrder) {
  Boot(WithMouse());
  ps::PushMouseAt(0, 0, 0, 2);
  ps::PushMouseAt(150, 0, 0, 0);
  ps::PushKeyAt(150, 'a');
  ps::PushKeyAt(150, 'b');
  EXPECT_EQ(Keys(3), (std::vector<int>{MouseRightButton, 'a', 'b'}));
}

TEST(TimedMouse, CtrlCWhileAButtonIsHeldEndsTheProgramWithoutWaitingForTheRelease) {
  struct Case {
    const char* name;
    std::uint16_t buttons;
  };
  for (Case c : {Case{"left", 1}, Case{"right", 2}}) {
    SCOPED_TRACE(c.name);
    Boot(WithMouse());
    ps::PushMouseAt(0, 0, 0, c.buttons);
    ps::PushBreakAt(300);
    ps::PushMouseAt(5000, 0, 0, 0);  // a release long after, or one the terminal lost
    ps::PushKeyAt(5100, 'k');
    int codes = 0;
    EXPECT_EQ(ps::Run([&] {
                while (codes < 100) {
                  GetKey();
                  ++codes;
                }
              }),
              255);
    EXPECT_LT(ps::Clock(), 1000u);
    EXPECT_NE(ps::RowText(1).find("^C"), std::string::npos);
  }
}

int idlePasses = 0;
void CountPass() { ++idlePasses; }

// A key long in coming: an idle hook runs on every pass of the wait meanwhile, as the programs'
// work between keys would; without one the wait rests until the key, with or without the mouse.
TEST(TimedMouse, AnIdleHookRunsWhileNothingComesAndWithoutOneTheWaitRestsUntilTheKey) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "no mouse");
    Boot(mouse ? WithMouse() : ps::Settings{});
    idlePasses = 0;
    IdleHook = CountPass;
    ps::PushKeyAt(1507, 'a');
    EXPECT_EQ(Keys(1), (std::vector<int>{'a'}));
    EXPECT_GE(idlePasses, 100);  // a pass every 15 ms of the scripted clock

    ResetKeyHooks();
    std::vector<int> want = {'b'};
    if (mouse) {
      ps::PushMouseAt(3007, 0, -1);  // one row up
      want.insert(want.begin(), MouseUp);
    }
    ps::PushKeyAt(4507, 'b');
    EXPECT_EQ(Keys(static_cast<int>(want.size())), want);
    EXPECT_EQ(ps::Clock(), 4507u);  // not a pass later, as 15 ms steps would have made it
  }
}

}  // namespace

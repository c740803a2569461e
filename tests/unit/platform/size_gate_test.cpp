// The gate of a screen too small, as both machines keep it: a terminal or a console window
// resized below and above the size the program declared, the notice once for each size, keys
// typed meanwhile dropped, and no gate at all without a screen or a declared size.
#include "platform/real/size_gate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using pc::real::Fit;
using pc::real::SizeGate;

std::size_t Notice(int columns, int rows, char* text, std::size_t capacity) {
  int n = std::snprintf(text, capacity, "needs 80 x 24; has %d x %d", columns, rows);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// A notice longer than the room for it.
std::size_t LongNotice(int, int, char* text, std::size_t capacity) {
  for (std::size_t i = 0; i < capacity; ++i) text[i] = 'n';
  return capacity + 100;
}

// One change of the view as a machine sees it, and what the gate makes of it.
struct Step {
  const char* what;
  bool shown;  // a terminal or a console window shows the screen
  int columns, rows;
  bool resized;  // the machine was told of a new size (SIGWINCH, a window record)
  Fit fit;
  bool tooSmall;
  const char* notice;  // the notice to show now; null: none (fits, or already shown)
};

void Walk(SizeGate& gate, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.resized) pc::real::ForgetNotice(gate);
    EXPECT_EQ(pc::real::CheckFit(gate, s.shown, s.columns, s.rows), s.fit);
    EXPECT_EQ(gate.tooSmall, s.tooSmall);
    char text[pc::real::kNoticeCapacity];
    std::string_view notice;
    bool due = gate.tooSmall && pc::real::NoticeDue(gate, s.columns, s.rows, text, notice);
    EXPECT_EQ(due, s.notice != nullptr);
    if (due && s.notice != nullptr) {
      EXPECT_EQ(notice, s.notice);
    }
  }
}

TEST(SizeGate, AViewResizedBelowAndAboveTheSizeTheProgramNeeds) {
  SizeGate gate;
  pc::real::RequireSize(gate, 80, 24, Notice);
  EXPECT_TRUE(pc::real::LaidOut(gate));
  Walk(gate,
       {
           {"the size needed", true, 80, 24, false, Fit::Unchanged, false, nullptr},
           {"one row short", true, 80, 23, true, Fit::TooSmall, true, "needs 80 x 24; has 80 x 23"},
           {"the same size painted again: the notice stands", true, 80, 23, false, Fit::Unchanged,
            true, nullptr},
           {"told of a resize to the same size: shown anew", true, 80, 23, true, Fit::Unchanged,
            true, "needs 80 x 24; has 80 x 23"},
           {"narrower still", true, 60, 20, true, Fit::Unchanged, true,
            "needs 80 x 24; has 60 x 20"},
           {"a console window that tells of no resize: its size seen", true, 70, 20, false,
            Fit::Unchanged, true, "needs 80 x 24; has 70 x 20"},
           {"large again", true, 100, 40, true, Fit::FitsAgain, false, nullptr},
           {"small again at the size of before: its notice again", true, 70, 20, true,
            Fit::TooSmall, true, "needs 80 x 24; has 70 x 20"},
       });
}

TEST(SizeGate, NoGateWithoutADeclaredSizeOrAScreen) {
  SizeGate console;  // QUORL: console output, which any view shows as a terminal scrolls
  EXPECT_FALSE(pc::real::LaidOut(console));
  Walk(console, {{"a tiny terminal", true, 20, 5, true, Fit::Unchanged, false, nullptr}});
  SizeGate log;  // QUORLCFG with its output in a file: nothing to show a notice on
  pc::real::RequireSize(log, 80, 24, Notice);
  Walk(log, {{"no terminal", false, 0, 0, false, Fit::Unchanged, false, nullptr}});
}

TEST(SizeGate, KeysTypedWhileTooSmallAreDropped) {
  SizeGate gate;
  pc::real::RequireSize(gate, 80, 24, Notice);
  pc::real::KeyQueue keys;
  pc::real::QueueKey(keys, 'a', 0);
  EXPECT_TRUE(pc::real::KeysForProgram(gate, keys));
  EXPECT_EQ(keys.count, 1u);
  pc::real::CheckFit(gate, true, 40, 10);
  pc::real::QueueKey(keys, 0, 0x48);
  EXPECT_FALSE(pc::real::KeysForProgram(gate, keys));
  EXPECT_EQ(keys.count, 0u);
  pc::real::CheckFit(gate, true, 80, 24);
  EXPECT_FALSE(pc::real::KeysForProgram(gate, keys));  // nothing comes back once it fits
  pc::real::QueueKey(keys, '\r', 0);
  EXPECT_TRUE(pc::real::KeysForProgram(gate, keys));
}

TEST(SizeGate, ANoticeLongerThanItsRoomIsCut) {
  SizeGate gate;
  pc::real::RequireSize(gate, 80, 24, LongNotice);
  pc::real::CheckFit(gate, true, 10, 10);
  char text[pc::real::kNoticeCapacity];
  std::string_view notice;
  ASSERT_TRUE(pc::real::NoticeDue(gate, 10, 10, text, notice));
  EXPECT_EQ(notice, std::string(pc::real::kNoticeCapacity, 'n'));
}

}  // namespace

// The order of both machines' key and mouse calls, driven through a machine whose steps are
// scripted: what each call does before, between and after its waits, for the terminal's waits
// (each one until input; the input may end) and the console's (a wait that runs out every half
// second; the input never ends).
#include "platform/real/key_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one wait brings.
struct Arrival {
  // Bytes for QueueKey, each queued with a second byte of 0 and counting as one in the queue. An
  // Arrival with every field at its default still counts as input: the wait returns true though no
  // key was queued.
  std::string keys = {};  // characters queued
  bool breakKey = false;  // Ctrl-C
  // Keys of the same arrival are queued first and stay queued, so a read can still hand them out
  // after the end.
  bool ends = false;      // the terminal goes away
  bool fits = false;      // the view is resized to fit
  // Only sets what the wait returns. Together with breakKey it makes a wait that reports no input
  // and yet leaves a break pending, which must end the call as well.
  bool nothing = false;   // the wait runs out without input
};

// A machine whose steps write what they do into a trace and take their input from a script.
struct ScriptedSteps {
  // inputThere false means there was never anything to read; gone means the input ended later, and
  // then keys already queued still count for ReadKeyByte. Prepare sets both.
  bool inputThere = true, gone = false, shown = true, taking = true;
  pc::real::KeyQueue keys;
  pc::real::MouseDriver mouse;
  pc::real::SizeGate gate;
  // Consumed from the front, one arrival for each wait or TakeArrived. For a call that waits in a
  // loop, the last arrival must be one that ends the loop: once the script is empty, waits bring
  // nothing and the loop would not finish.
  std::vector<Arrival> script;
  std::string trace;

  // Step names are joined by single spaces and compared as one string, so a missing, extra or
  // misplaced step fails the case.
  void Note(const char* step) {
    if (!trace.empty()) trace += ' ';
    trace += step;
  }
  // The next arrival, if there is one; false when the wait ran out without input.
  bool Arrive() {
    if (script.empty()) return false;
    // A copy, because the erase below would shift the next arrival into the place a reference
    // points at.
    Arrival a = script.front();
    script.erase(script.begin());
    for (char c : a.keys) pc::real::QueueKey(keys, static_cast<std::uint8_t>(c), 0);
    // The break is state of the program, not of this machine, which is why Prepare has to clear it
    // between cases.
    if (a.breakKey) pc::RaiseBreak();
    if (a.ends) gone = true;
    // Keys are queued whatever the gate says; dropping them is left to the code under test, which
    // looks at the gate after the wait. A key that comes in the same arrival as the fit therefore
    // counts.
    if (a.fits) gate.tooSmall = false;
    return !a.nothing;
  }

  bool InputThere() { return inputThere; }
  bool InputGone() { return gone; }
  bool ScreenShown() { return shown; }
  bool TakingInput() { return taking; }
  void EnterKeys() { Note("enter"); }
  void PresentScreen() { Note("present"); }
  // What Arrive returns is ignored here: KeyWaiting has to judge by the queue, the gate and the
  // break after its single short wait.
  void WaitBriefly() {
    Note("brief");
    Arrive();
  }
  // The one wait whose result is passed on. False lets WaitForInput go round again, unless a break
  // is pending by then.
  bool WaitForSomeInput() {
    Note("wait");
    return Arrive();
  }
  void WaitForKey() {
    Note("key-wait");
    Arrive();
  }
  // Takes in input without waiting: used when a key is already queued, and by the mouse calls.
  void TakeArrived() {
    Note("arrived");
    Arrive();
  }
  pc::real::KeyQueue& Keys() { return keys; }
  pc::real::MouseDriver& Mouse() { return mouse; }
  const pc::real::SizeGate& Gate() { return gate; }
};
// Stops the build here, with the concept named, when a step is missing or has the wrong signature,
// instead of deep inside the templates.
static_assert(pc::real::KeySteps<ScriptedSteps>);

// How a case starts.
struct Start {
  bool inputThere = true, gone = false, tooSmall = false, breakPending = false;
  std::string queued = {};
};

// Builds the machine just before the call under test. The reset comes first, since it would wipe
// out a break raised for the case.
ScriptedSteps Prepare(const Start& start, const std::vector<Arrival>& script) {
  pc::ResetScreen(25);  // no break, no end pending
  ScriptedSteps m;
  m.inputThere = start.inputThere;
  m.gone = start.gone;
  m.gate.tooSmall = start.tooSmall;
  for (char c : start.queued) pc::real::QueueKey(m.keys, static_cast<std::uint8_t>(c), 0);
  if (start.breakPending) pc::RaiseBreak();
  m.script = script;
  return m;
}

// KeyWaiting only looks and never takes a key out: with "a" queued and "b" arriving, both are left
// and keysLeft is 2.
TEST(KeyWait, AKeyTestTakesAQueuedKeyAtOnceElseWaitsBriefly) {
  struct Case {
    const char* what;
    Start start = {};
    std::vector<Arrival> script = {};
    bool waiting;
    const char* trace;
    bool breakAfter;
    unsigned keysLeft;
  } cases[] = {
      {.what = "no terminal or console to read",
       .start = {.inputThere = false},
       .waiting = false,
       .trace = "",
       .breakAfter = true,
       .keysLeft = 0},
      {.what = "the terminal went away",
       .start = {.gone = true},
       .waiting = false,
       .trace = "",
       .breakAfter = true,
       .keysLeft = 0},
      {.what = "a key queued: what has arrived is taken in too",
       .start = {.queued = "a"},
       .script = {{.keys = "b"}},
       .waiting = true,
       .trace = "arrived",
       .breakAfter = false,
       .keysLeft = 2},
      {.what = "a key comes in the short wait",
       .script = {{.keys = "a"}},
       .waiting = true,
       .trace = "enter present brief",
       .breakAfter = false,
       .keysLeft = 1},
      {.what = "nothing comes",
       .script = {{.nothing = true}},
       .waiting = false,
       .trace = "enter present brief",
       .breakAfter = false,
       .keysLeft = 0},
      {.what = "too small: a queued key is dropped, not answered",
       .start = {.tooSmall = true, .queued = "a"},
       .script = {{.nothing = true}},
       .waiting = false,
       .trace = "enter present brief",
       .breakAfter = false,
       .keysLeft = 0},
      {.what = "too small: a key typed in the wait is dropped too",
       .start = {.tooSmall = true},
       .script = {{.keys = "a"}},
       .waiting = false,
       .trace = "enter present brief",
       .breakAfter = false,
       .keysLeft = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSteps m = Prepare(c.start, c.script);
    EXPECT_EQ(pc::real::KeyWaiting(m), c.waiting);
    EXPECT_EQ(m.trace, c.trace);
    EXPECT_EQ(pc::BreakPending(), c.breakAfter);
    EXPECT_EQ(m.keys.count, c.keysLeft);
  }
}

// WaitForInput returns nothing, so the trace and the queue are all there is to check. A key that
// ends the wait stays queued for a later read.
TEST(KeyWait, AWaitForInputEndsAtTheFirstInputOrWhenThereIsNoNeed) {
  struct Case {
    const char* what;
    Start start = {};
    std::vector<Arrival> script = {};
    const char* trace;
    unsigned keysLeft;
  } cases[] = {
      {.what = "no terminal or console to read: the key test raises the break",
       .start = {.inputThere = false},
       .trace = "",
       .keysLeft = 0},
      {.what = "the terminal went away", .start = {.gone = true}, .trace = "", .keysLeft = 0},
      {.what = "a key queued", .start = {.queued = "a"}, .trace = "enter", .keysLeft = 1},
      {.what = "a break pending", .start = {.breakPending = true}, .trace = "enter", .keysLeft = 0},
      {.what = "the terminal: one wait until input",
       .script = {{.keys = "a"}},
       .trace = "enter present wait",
       .keysLeft = 1},
      {.what = "the console: waits that run out, the window painted again before each",
       .script = {{.nothing = true}, {.nothing = true}, {}},
       .trace = "enter present wait present wait present wait",
       .keysLeft = 0},
      {.what = "too small: the queued key dropped, then the wait",
       .start = {.tooSmall = true, .queued = "a"},
       .script = {{}},
       .trace = "enter present wait",
       .keysLeft = 0},
      {.what = "a break in the wait",
       .script = {{.breakKey = true, .nothing = true}},
       .trace = "enter present wait",
       .keysLeft = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSteps m = Prepare(c.start, c.script);
    pc::real::WaitForInput(m);
    EXPECT_EQ(m.trace, c.trace);
    EXPECT_EQ(m.keys.count, c.keysLeft);
  }
}

TEST(KeyWait, AKeyReadWaitsUntilAKeyComesForTheProgram) {
  struct Case {
    const char* what;
    Start start = {};
    std::vector<Arrival> script = {};
    // 0 stands for a break as well as for the first byte of an extended key; breakAfter tells the
    // two apart.
    std::uint8_t byte;
    const char* trace;
    bool breakAfter;
  } cases[] = {
      {.what = "no terminal or console to read",
       .start = {.inputThere = false},
       .byte = 0,
       .trace = "",
       .breakAfter = true},
      {.what = "a key queued",
       .start = {.queued = "a"},
       .byte = 'a',
       .trace = "enter",
       .breakAfter = false},
      {.what = "keys queued before the terminal went away still come",
       .start = {.gone = true, .queued = "a"},
       .byte = 'a',
       .trace = "enter",
       .breakAfter = false},
      {.what = "a key after a wait",
       .script = {{.keys = "b"}},
       .byte = 'b',
       .trace = "enter present key-wait",
       .breakAfter = false},
      {.what = "a break in the wait",
       .script = {{.breakKey = true}},
       .byte = 0,
       .trace = "enter present key-wait",
       .breakAfter = true},
      {.what = "the terminal goes away in the wait: a break",
       .script = {{.ends = true}},
       .byte = 0,
       .trace = "enter present key-wait",
       .breakAfter = true},
      {.what = "too small: a key typed blind is dropped; once it fits the next one counts",
       .start = {.tooSmall = true},
       .script = {{.keys = "a"}, {.keys = "b", .fits = true}},
       .byte = 'b',
       .trace = "enter present key-wait present key-wait",
       .breakAfter = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSteps m = Prepare(c.start, c.script);
    // Entering happens once, while painting and waiting repeat until a byte, a break or the end.
    // In the last case "a" is dropped while the view is too small, so there is a second round; it
    // brings "b" and the fit together, and "b" is returned.
    EXPECT_EQ(pc::real::ReadKeyByte(m), c.byte);
    EXPECT_EQ(m.trace, c.trace);
    EXPECT_EQ(pc::BreakPending(), c.breakAfter);
  }
  // An extended key comes as two bytes, the second without a wait.
  ScriptedSteps m = Prepare({}, {});
  // A first byte of 0 makes QueueKey queue the second byte too, here 0x48.
  pc::real::QueueKey(m.keys, 0, 0x48);
  EXPECT_EQ(pc::real::ReadKeyByte(m), 0);
  EXPECT_EQ(pc::real::ReadKeyByte(m), 0x48);
  // Each read enters again, but neither paints nor waits, as both bytes were in the queue from the
  // start.
  EXPECT_EQ(m.trace, "enter enter");
}

TEST(KeyWait, TheMouseDriversFunctionsTakeInWhatHasArrivedWhileKeysAreRead) {
  // Start at 0 so that the position checked below can only have come from MouseStatus.
  std::uint16_t buttons = 0, x = 0, y = 0;
  ScriptedSteps m = Prepare({}, {});
  bool wanted = false;
  m.shown = false;  // a log: keys perhaps, but no mouse
  EXPECT_FALSE(pc::real::MousePresent(m));
  // Without a shown screen the reset answers 0 and leaves wanted alone; with one it answers 0xFFFF
  // and sets wanted.
  EXPECT_EQ(pc::real::MouseReset(m, wanted, 50), 0);
  EXPECT_FALSE(wanted);
  m.shown = true;
  EXPECT_TRUE(pc::real::MousePresent(m));
  EXPECT_EQ(pc::real::MouseReset(m, wanted, 50), 0xFFFF);
  EXPECT_TRUE(wanted);
  pc::real::MouseStatus(m, buttons, x, y);
  // A single "arrived" also shows that MousePresent and MouseReset took in no input, because the
  // trace has run on since Prepare.
  EXPECT_EQ(m.trace, "arrived");
  EXPECT_EQ(x, 320);
  // 50 rows of 8 units make 400, and half of that is 200.
  EXPECT_EQ(y, 200);  // the centre of a screen of 50 rows
  EXPECT_EQ(pc::real::MousePressCount(m, 0), 0);
  EXPECT_EQ(m.trace, "arrived arrived");
  // Before the first key read the input is left alone.
  m.taking = false;
  pc::real::MouseStatus(m, buttons, x, y);
  pc::real::MousePressCount(m, 1);
  EXPECT_EQ(m.trace, "arrived arrived");
}

}  // namespace

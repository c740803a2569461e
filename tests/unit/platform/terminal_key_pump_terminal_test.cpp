// The key pump set for the terminal in use: the wait for a sequence's rest (the usual one, and
// ESCDELAY's), the terminal's key strings from its description, its character set.
#include <gtest/gtest.h>

#include "key_pump_script.h"
#include "platform/scripted.h"

namespace {

using pump_test::PumpAll;
using pump_test::ScriptedInput;
using pump_test::TakeKeys;
using Keys = std::vector<int>;

class KeyPumpTerminal : public testing::Test {
 protected:
  ScriptedInput input;
  pc::term::KeyPump pump;
  void Start(const char* term, pc::Charset charset, const char* escDelay) {
    pc::script::Reset();
    input = ScriptedInput{};
    pc::term::ResetKeyPump(pump, input, 25);
    pc::term::SetTerminalKeys(pump, term, charset, escDelay);
  }
  void TearDown() override { pc::script::Reset(); }
  // The bytes one a read, `gapMs` apart.
  void ByteByByte(const std::string& bytes, std::uint64_t gapMs) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      input.chunks.push_back({i * gapMs, bytes.substr(i, 1)});
  }
};

TEST_F(KeyPumpTerminal, SequenceWithGapsShorterThanTheWaitStaysOneKey) {
  struct Case {
    const char* name;
    const char* escDelay;
    std::uint64_t gapMs;
    Keys keys;
  };
  const Case cases[] = {
      // A slow link: 50 ms between bytes fits the usual wait, counted from the last byte.
      {"50 ms apart", nullptr, 50, {0, 0x44}},
      {"99 ms apart", nullptr, 99, {0, 0x44}},
      // Longer gaps break the sequence up: Esc, then the rest as typed characters.
      {"150 ms apart", nullptr, 150, {27, '[', '2', '1', '~'}},
      // ESCDELAY sets the wait, as for curses programs.
      {"150 ms apart, ESCDELAY 200", "200", 150, {0, 0x44}},
      {"50 ms apart, ESCDELAY 25", "25", 50, {27, '[', '2', '1', '~'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("xterm", pc::Charset::Utf8, c.escDelay);
    ByteByByte("\x1b[21~", c.gapMs);
    PumpAll(pump, input);
    EXPECT_EQ(TakeKeys(pump), c.keys);
  }
}

TEST_F(KeyPumpTerminal, LoneEscComesAfterTheWaitFromItsByte) {
  Start("xterm", pc::Charset::Utf8, "300");
  input.chunks = {{0, "\x1b"}, {1000, "a"}};
  pc::term::Pump(pump, 15);
  pc::term::Pump(pump, 250);
  EXPECT_TRUE(TakeKeys(pump).empty()) << "Esc given before ESCDELAY ran out";
  pc::term::Pump(pump, 100);
  EXPECT_EQ(TakeKeys(pump), (Keys{27}));
  EXPECT_GE(input.now, 300u);
}

TEST_F(KeyPumpTerminal, TheTerminalsKeyStringsSplitOverReads) {
  // SCO ANSI: F10 is Esc [ V and F1 Esc [ M, split anywhere, 50 ms apart.
  Start("scoansi", pc::Charset::Utf8, nullptr);
  ByteByByte("\x1b[M3\x1b[V", 50);
  PumpAll(pump, input);
  EXPECT_EQ(TakeKeys(pump), (Keys{0, 0x3B, '3', 0, 0x44}));
  // The same bytes where TERM names no description: a legacy mouse report, then Esc [ V
  // is no key.
  Start(nullptr, pc::Charset::Utf8, nullptr);
  ByteByByte("\x1b[M3\x1b[V", 50);
  PumpAll(pump, input);
  EXPECT_EQ(TakeKeys(pump), Keys{});
}

TEST_F(KeyPumpTerminal, TypedCharactersInTheTerminalsCharacterSet) {
  struct Case {
    pc::Charset charset;
    Keys keys;
  };
  const Case cases[] = {
      {pc::Charset::Utf8, {0x82, 'a'}},               // é in UTF-8 is the PC's 82h
      {pc::Charset::Cp437, {0xC3, 0xA9, 0x82, 'a'}},  // the PC's own bytes as they come
      {pc::Charset::Ascii, {'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.charset));
    Start("syncterm", c.charset, nullptr);
    std::string bytes = c.charset == pc::Charset::Cp437 ? "\xc3\xa9\x82"
                                                          "a"
                                                        : "\xc3\xa9"
                                                          "a";
    input.chunks = {{0, bytes.substr(0, 1)}, {30, bytes.substr(1)}};
    PumpAll(pump, input);
    EXPECT_EQ(TakeKeys(pump), c.keys);
  }
}

}  // namespace

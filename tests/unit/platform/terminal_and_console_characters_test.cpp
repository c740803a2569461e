// Every glyph of the code page typed on the terminal (as UTF-8) and in the Windows console (as
// UTF-16) gives the same key on both machines, and a host's name maps it back as the screen
// shows it: the one way from a character to its code.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "platform/terminal/key_decoder.h"
#include "platform/windows/console_keys.h"

namespace {

// The key the terminal's decoder makes of the UTF-8 bytes of a code's glyph: a code, or -1
// dropped.
int TypedOnTheTerminal(int code) {
  pc::term::KeyDecoder decoder;
  char bytes[4];
  std::size_t n = pc::Cp437ToUtf8(static_cast<std::uint8_t>(code), bytes);
  int key = -2;  // nothing came out
  for (std::size_t i = 0; i < n; ++i) {
    pc::term::Decoded d;
    do {
      d = pc::term::DecodeByte(decoder, static_cast<std::uint8_t>(bytes[i]));
      if (d.kind == pc::term::Decoded::Key) key = d.ch;
      if (d.kind == pc::term::Decoded::Dropped) key = -1;
    } while (!d.consumed);
  }
  return key;
}

// The key the console's translation makes of a code's glyph (as Alt going up gives a composed
// character): a code, or -1 dropped.
int TypedInTheConsole(int code) {
  pc::win::KeyRecord r;
  r.down = false;
  r.virtualKey = pc::win::kVkMenu;
  r.ch = static_cast<char16_t>(pc::Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  pc::win::KeyResult k = pc::win::TranslateKey(r);
  if (k.kind == pc::win::KeyResult::Key) return k.ch;
  return k.kind == pc::win::KeyResult::Dropped ? -1 : -2;
}

// A host's name of the code's glyph alone, as the screen gets it: a code, or '?'.
int InAName(int code) {
  char bytes[4];
  std::size_t n = pc::Cp437ToUtf8(static_cast<std::uint8_t>(code), bytes);
  auto cells = pc::HostTextToCodePage(std::string_view(bytes, n));
  std::string_view shown = cells.view();
  return shown.size() == 1 ? static_cast<std::uint8_t>(shown[0]) : -3;
}

TEST(TypedCharacters, EveryGlyphGivesTheSameKeyOnBothMachines) {
  // Which codes each way gives back, by the code whose glyph is typed.
  struct Case {
    const char* what;
    int first, last;
    bool typed;  // the keys give the code (else they drop the character)
    bool named;  // a name gives the code (else '?')
  } cases[] = {
      {"the glyphs of the control codes the console ignores", 0x01, 0x06, false, true},
      {"bell and backspace, which act on the line", 0x07, 0x08, false, false},
      {"tab", 0x09, 0x09, false, true},
      {"line feed", 0x0A, 0x0A, false, false},
      {"vertical tab and form feed", 0x0B, 0x0C, false, true},
      {"carriage return", 0x0D, 0x0D, false, false},
      {"the rest of the control codes", 0x0E, 0x1F, false, true},
      {"ASCII", 0x20, 0x7E, true, true},
      {"the glyph of DEL", 0x7F, 0x7F, false, true},
      {"the code page's upper half", 0x80, 0xFF, true, true},
  };
  for (const Case& c : cases) {
    for (int code = c.first; code <= c.last; ++code) {
      SCOPED_TRACE(testing::Message() << c.what << ": " << std::hex << code);
      EXPECT_EQ(TypedOnTheTerminal(code), c.typed ? code : -1);
      EXPECT_EQ(TypedInTheConsole(code), c.typed ? code : -1);
      EXPECT_EQ(InAName(code), c.named ? code : '?');
    }
  }
  // Code 0 shows as a blank: typed, or in a name, it is the space.
  EXPECT_EQ(TypedOnTheTerminal(0), ' ');
  EXPECT_EQ(TypedInTheConsole(0), ' ');
  EXPECT_EQ(InAName(0), ' ');
}

TEST(TypedCharacters, TheLookupTakesTheFirstCodeFromWhereItIsAsked) {
  EXPECT_EQ(pc::Cp437CodeFor(U'é', 0x80), 0x82);
  EXPECT_EQ(pc::Cp437CodeFor(U'☺', 1), 0x01);
  EXPECT_EQ(pc::Cp437CodeFor(U'☺', 0x80), -1);  // only the upper half: a key's character
  EXPECT_EQ(pc::Cp437CodeFor(U' ', 0), 0x00);   // the blank of code 0 before the space
  EXPECT_EQ(pc::Cp437CodeFor(U' ', 1), 0x20);
  EXPECT_EQ(pc::Cp437CodeFor(U'€', 0), -1);
}

}  // namespace

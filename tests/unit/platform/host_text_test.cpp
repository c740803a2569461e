// The host's names (UTF-8) in code page 437 for the screen: one cell a character, "?" where the
// code page has no code or the bytes are no UTF-8; arguments in UTF-8 or in the code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"

namespace {

TEST(HostText, EachCharacterInItsCodePageCell) {
  struct Case {
    const char* what;
    std::string host;
    std::string cells;
  } cases[] = {
      {"ASCII as it is", "/srv/bbs/Lc 09.x", "/srv/bbs/Lc 09.x"},
      {"two-byte letters", "caf\xC3\xA9 M\xC3\xBCll \xC3\x91", "caf\x82 M\x81ll \xA5"},
      {"three-byte glyphs of the chart", "\xE2\x95\x90\xE2\x96\xA0\xE2\x88\x9A", "\xCD\xFE\xFB"},
      {"a glyph of a control code the console ignores", "\xE2\x98\xBA", "\x01"},
      {"glyphs of codes the console acts on", "\xE2\x80\xA2\xE2\x97\x98\xE2\x97\x99\xE2\x99\xAA",
       "????"},
      {"outside the code page", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5", "? ? ?"},
      {"a lone continuation byte", "a\x80z", "a?z"},
      {"a sequence cut short", "ab\xC3", "ab?"},
      {"a sequence broken by ASCII", "\xE2\x82x", "??x"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "?????"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond Unicode", "\xF4\x90\x80\x80\xF8", "?????"},
      {"the no-break space", "\xC2\xA0", "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(pc::HostTextToCodePage(c.host).view()), c.cells) << c.what;
  }
}

// A text longer than a screen text is cut where it fills, as every text is.
TEST(HostText, CutAtTheTextCapacity) {
  std::string host;
  for (int i = 0; i < 300; ++i) host += "\xC3\xA9";
  EXPECT_EQ(std::string(pc::HostTextToCodePage(host).view()), std::string(255, '\x82'));
}

// An argument in UTF-8 is converted as the names are; one that is no UTF-8 is code page 437
// bytes already and kept as it is.
TEST(HostText, ArgumentsInEitherForm) {
  struct Case {
    const char* what;
    std::string argument;
    std::string cells;
  } cases[] = {
      {"ASCII", "Sysop", "Sysop"},
      {"UTF-8 letters", "M\xC3\xBCller \xC3\x89mile", "M\x81ller \x90mile"},
      {"UTF-8 outside the code page",
       "\xE2\x82\xAC"
       "5",
       "?5"},
      {"code page 437 letters", "M\x81ller \x90mile", "M\x81ller \x90mile"},
      {"code page 437 box characters", "\xCD\xCD\xBB", "\xCD\xCD\xBB"},
      // Valid UTF-8 wins where the bytes could be either: "\xC3\xA9" is also "├⌐" in the code page.
      {"bytes that are both", "\xC3\xA9", "\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(pc::ArgumentToCodePage(c.argument).view()), c.cells) << c.what;
  }
}

}  // namespace

// The terminal's character set: which one TERM and the locale name, and what the presenter
// sends a terminal of each for the same screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/presenter.h"

namespace {

using pc::Charset;

TEST(TerminalCharset, FromTermAndTheLocalesCharacterSet) {
  struct Case {
    const char* term;
    const char* codeset;
    Charset want;
  };
  const Case cases[] = {
      {"xterm-256color", "UTF-8", Charset::Utf8},
      {nullptr, "utf8", Charset::Utf8},
      {"xterm", "IBM437", Charset::Cp437},
      {"xterm", "CP437", Charset::Cp437},
      {"xterm", "ANSI_X3.4-1968", Charset::Ascii},  // the C and POSIX locales
      {"xterm", "ISO-8859-1", Charset::Ascii},
      {"xterm", nullptr, Charset::Ascii},
      {nullptr, nullptr, Charset::Ascii},
      // Code page 437 terminals whatever the locale says.
      {"syncterm", "UTF-8", Charset::Cp437},
      {"pcansi-25", "UTF-8", Charset::Cp437},
      {"ansi.sys", "ANSI_X3.4-1968", Charset::Cp437},
      {"nansi.sys", nullptr, Charset::Cp437},
      {"ansi", "UTF-8", Charset::Utf8},
      {"scoansi", "UTF-8", Charset::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " " + (c.codeset ? c.codeset : "-"));
    EXPECT_EQ(pc::term::CharsetFor(c.term, c.codeset), c.want);
  }
}

// Sets the variables for one case and puts the old values back after it.
struct Environment {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> unset;
  void Set(const char* name, const char* value) {
    if (const char* old = std::getenv(name)) {
      saved.emplace_back(name, old);
    } else {
      unset.emplace_back(name);
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    for (auto& name : unset) unsetenv(name.c_str());
  }
};

TEST(TerminalCharset, ThisProcessesLocale) {
  struct Case {
    const char *lcAll, *lang, *term;
    Charset want;
  };
  const Case cases[] = {
      {nullptr, "C.UTF-8", "xterm", Charset::Utf8},
      {"C", "C.UTF-8", "xterm", Charset::Ascii},  // LC_ALL wins
      {nullptr, "POSIX", "xterm", Charset::Ascii},
      {nullptr, nullptr, "xterm", Charset::Ascii},
      // A locale the system lacks still names its character set.
      {nullptr, "xx_YY.UTF-8", "xterm", Charset::Utf8},
      {nullptr, "xx_YY.IBM437@euro", "xterm", Charset::Cp437},
      {nullptr, "xx_YY", "xterm", Charset::Ascii},  // no set named, no locale files to ask
      {nullptr, "C.utf8", "xterm", Charset::Utf8},
      {nullptr, "C.UTF-8", "syncterm", Charset::Cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lang ? c.lang : "-") + " " +
                 c.term);
    Environment env;
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_CTYPE", nullptr);
    env.Set("LANG", c.lang);
    env.Set("TERM", c.term);
    EXPECT_EQ(pc::term::TerminalCharset(), c.want);
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C") << "the locale was left changed";
  }
}

// The glyphs on a terminal's screen: the presenter's output with its escape sequences and line
// moves taken out.
std::string Glyphs(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      ++i;  // '['
      while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
      ++i;
    } else if (out[i] != '\r' && out[i] != '\n') {
      text += out[i];
    }
  }
  return text;
}

struct Screen {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(pc::kMaxRows * pc::kRowBytes);
  std::unique_ptr<pc::term::ShownState> shown = std::make_unique<pc::term::ShownState>();
  pc::term::Frame frame{};

  Screen(int columns, int rows) {
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    frame.cells = cells.data();
    frame.rows = 25;
    frame.viewColumns = columns;
    frame.viewRows = rows;
    frame.cursorStart = 0x20;  // hidden: no cursor moves at the end
  }
  void Text(int row, const std::string& bytes) {
    for (std::size_t c = 0; c < bytes.size(); ++c) {
      cells[row * pc::kRowBytes + c * 2] = static_cast<std::uint8_t>(bytes[c]);
    }
  }
  std::string Present(Charset charset) {
    frame.charset = charset;
    pc::term::ForgetShown(*shown);
    std::string out;
    pc::term::Present(frame, *shown, out);
    return out;
  }
};

TEST(TerminalCharset, OneScreenInEachCharacterSet) {
  // A box with a title, a bullet, shades, an accented name and a middle dot, as the programs'
  // screens have them.
  Screen screen(12, 3);
  screen.Text(0, "\xDA\xC4\xC4QUORL\xC4\xC4\xC4\xBF");
  screen.Text(1, "\xB3\xFE Jos\x82\xFA\xB0\xB1\xB2\xB3");
  screen.Text(2, "\xC0\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD9");
  struct Case {
    Charset charset;
    const char* glyphs;
  };
  const Case cases[] = {
      {Charset::Utf8,
       "┌──QUORL───┐"
       "│■ José·░▒▓│"
       "└══════════┘"},
      {Charset::Cp437,
       "\xDA\xC4\xC4QUORL\xC4\xC4\xC4\xBF"
       "\xB3\xFE Jos\x82\xFA\xB0\xB1\xB2\xB3"
       "\xC0\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD9"},
      {Charset::Ascii,
       "+--QUORL---+"
       "|* Jose.###|"
       "+----------+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.charset));
    EXPECT_EQ(Glyphs(screen.Present(c.charset)), c.glyphs);
  }
}

TEST(TerminalCharset, EveryCellIsOneCharacterAndNoneActsOnTheTerminal) {
  // All 256 bytes, 64 a row.
  Screen screen(64, 4);
  for (int b = 0; b < 256; ++b) screen.cells[(b / 64) * pc::kRowBytes + (b % 64) * 2] = b;
  std::string ascii = Glyphs(screen.Present(Charset::Ascii));
  ASSERT_EQ(ascii.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(ascii[b]);
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b << " as " << int(c);
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, b);
    }
  }
  std::string cp437 = Glyphs(screen.Present(Charset::Cp437));
  ASSERT_EQ(cp437.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(cp437[b]);
    bool control = b < 0x20 || b == 0x7F;
    // The code page's own byte, but never a control: it would move or clear, not show.
    EXPECT_EQ(c, control ? static_cast<unsigned char>(pc::Cp437ToAscii(b)) : b) << "byte " << b;
  }
}

TEST(TerminalCharset, AsciiStandInsForTheGlyphsThatMatter) {
  struct Case {
    std::uint8_t byte;
    char want;
  };
  const Case cases[] = {
      {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'}, {0xCE, '+'},
      {0xC5, '+'}, {0xFE, '*'}, {0xB0, '#'}, {0xB1, '#'}, {0xB2, '#'}, {0xDB, '#'}, {0xFA, '.'},
      {0xF9, '.'}, {0x82, 'e'}, {0x81, 'u'}, {0x9A, 'U'}, {0x00, ' '}, {0xFF, ' '}, {0xA8, '?'},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::Cp437ToAscii(c.byte), c.want) << int(c.byte);
}

}  // namespace

// The log of console text without a screen, as both machines keep it: the same lines on Linux
// (in the locale's character set, LF) and on Windows (UTF-8, CR LF), the teletype's controls
// left out (but kept as glyphs in a path), each line written whole as it ends, a last open line
// ended, a line longer than the buffer kept whole.
#include "platform/real/console_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::Charset;
using pc::real::ConsoleLog;
using pc::real::LineEnd;

std::string written;
std::vector<std::string> writes;  // each call of the writer
void Collect(const char* data, std::size_t length) {
  written.append(data, length);
  writes.emplace_back(data, length);
}
void Forget() {
  written.clear();
  writes.clear();
}

// A log as the Windows machine starts it.
void StartWindowsLog(ConsoleLog& log) {
  pc::real::StartConsoleLog(log, Collect, Charset::Utf8, LineEnd::CrLf);
}

TEST(ConsoleLog, TheSameLinesForEachMachinesOutput) {
  // Each piece is console text, or with a leading '|' a path's bytes written as glyphs.
  const std::vector<std::string> run = {
      "Quorlist v1.0\r\n", "\a\bWriting [", "|C:\\CAF\x82\a.ANS", "] \xC4\xFB\r\n", "\n",
      "Done \x01",  // the last line is left open
  };
  struct Case {
    const char* machine;
    Charset charset;
    LineEnd lineEnd;
    std::string log;
  } cases[] = {
      {"terminal, UTF-8 locale", Charset::Utf8, LineEnd::Lf,
       "Quorlist v1.0\nWriting [C:\\CAFé•.ANS] ─√\n\nDone ☺\n"},
      {"terminal, C locale", Charset::Ascii, LineEnd::Lf,
       "Quorlist v1.0\nWriting [C:\\CAFe*.ANS] -v\n\nDone o\n"},
      {"terminal, code page 437 locale", Charset::Cp437, LineEnd::Lf,
       "Quorlist v1.0\nWriting [C:\\CAF\x82*.ANS] \xC4\xFB\n\nDone o\n"},
      {"Windows console", Charset::Utf8, LineEnd::CrLf,
       "Quorlist v1.0\r\nWriting [C:\\CAFé•.ANS] ─√\r\n\r\nDone ☺\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    Forget();
    ConsoleLog log;
    pc::real::StartConsoleLog(log, Collect, c.charset, c.lineEnd);
    for (const std::string& piece : run) {
      if (piece[0] == '|') {
        pc::real::LogConsoleGlyphs(log, std::string_view(piece).substr(1));
      } else {
        pc::real::LogConsoleText(log, piece);
      }
    }
    // Every line that ended is in the log, each in one write of its own; the open one waits.
    const std::string_view end = c.lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    const std::size_t lastLine = c.log.rfind(end, c.log.size() - end.size() - 1) + end.size();
    EXPECT_EQ(written, c.log.substr(0, lastLine));
    ASSERT_EQ(writes.size(), 3u);
    for (const std::string& w : writes) {
      EXPECT_EQ(w.find(end), w.size() - end.size()) << w;
    }
    pc::real::EndConsoleLog(log);
    EXPECT_EQ(written, c.log);
    EXPECT_EQ(writes.size(), 4u);  // the open line ended, in one write
  }
}

TEST(ConsoleLog, LinesInUtf8WithCrLf) {
  Forget();
  ConsoleLog log;
  StartWindowsLog(log);
  pc::real::LogConsoleText(log, "Quorlist v1.0\r\n");
  pc::real::LogConsoleText(log, "\a\bDetected: Windows Version 10.0\r\n\n");
  pc::real::LogConsoleText(log, "Writing [C:\\BBS\\CAF\x82.ANS] \xFB");  // é and √, no line end
  EXPECT_EQ(written, "Quorlist v1.0\r\nDetected: Windows Version 10.0\r\n\r\n");
  pc::real::EndConsoleLog(log);
  EXPECT_EQ(written,
            "Quorlist v1.0\r\nDetected: Windows Version 10.0\r\n\r\n"
            "Writing [C:\\BBS\\CAFé.ANS] √\r\n");
  // A log whose last line is ended gets no extra line.
  Forget();
  pc::real::LogConsoleText(log, "done\r\n");
  pc::real::EndConsoleLog(log);
  EXPECT_EQ(written, "done\r\n");
}

// A path's bytes are written as glyphs: its BEL, BS, CR and LF are characters of the line,
// which goes on after them, and ESC and DEL show as on the screen.
TEST(ConsoleLog, GlyphsKeepTheirControlCodesAsCharacters) {
  Forget();
  ConsoleLog log;
  StartWindowsLog(log);
  pc::real::LogConsoleText(log, "Reading [");
  pc::real::LogConsoleGlyphs(log, "C:\\A\aB\bC\rD\nE\x1b\x7f\x01.BBS");
  pc::real::LogConsoleText(log, "]\r\n");
  pc::real::LogConsoleGlyphs(log, "C:\\X\n");  // a line feed at the end leaves the line open
  pc::real::EndConsoleLog(log);
  EXPECT_EQ(written, "Reading [C:\\A•B◘C♪D◙E←⌂☺.BBS]\r\nC:\\X◙\r\n");
}

// A line longer than the buffer (a path of thousands of characters) is written in pieces, and
// nothing of it is lost.
TEST(ConsoleLog, ALineLongerThanTheBufferLosesNothing) {
  Forget();
  ConsoleLog log;
  StartWindowsLog(log);
  std::string line = "Reading [C:\\";
  std::string expected = line;
  for (int i = 0; i < 3000; ++i) {
    line += "\xC4\xC4/";  // ── : three bytes each in UTF-8
    expected += "──/";
  }
  pc::real::LogConsoleText(log, line);
  EXPECT_FALSE(written.empty());
  pc::real::LogConsoleText(log, "]\r\n");
  EXPECT_EQ(written, expected + "]\r\n");
}

}  // namespace

// The Windows machine's log of console text without a console: the same lines as on Linux,
// in UTF-8, each ended with CR LF, the teletype's controls left out (but kept as glyphs in a
// path), a last open line ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/console_log.h"

namespace {

std::string written;
void Collect(const char* data, std::size_t length) { written.append(data, length); }

TEST(WindowsConsoleLog, LinesInUtf8WithCrLf) {
  written.clear();
  pc::win::ConsoleLog log;
  log.write = Collect;
  pc::win::LogConsoleText(log, "Quorlist v1.0\r\n");
  pc::win::LogConsoleText(log, "\a\bDetected: Windows Version 10.0\r\n\n");
  pc::win::LogConsoleText(log, "Writing [C:\\BBS\\CAF\x82.ANS] \xFB");  // é and √, no line end
  EXPECT_EQ(written, "");                                               // held until flushed
  pc::win::EndConsoleLog(log);
  EXPECT_EQ(written,
            "Quorlist v1.0\r\nDetected: Windows Version 10.0\r\n\r\n"
            "Writing [C:\\BBS\\CAFé.ANS] √\r\n");
  // A log whose last line is ended gets no extra line.
  written.clear();
  pc::win::LogConsoleText(log, "done\r\n");
  pc::win::EndConsoleLog(log);
  EXPECT_EQ(written, "done\r\n");
}

// A path's bytes are written as glyphs: its BEL, BS, CR and LF are characters of the line,
// which goes on after them, and ESC and DEL show as on the screen.
TEST(WindowsConsoleLog, GlyphsKeepTheirControlCodesAsCharacters) {
  written.clear();
  pc::win::ConsoleLog log;
  log.write = Collect;
  pc::win::LogConsoleText(log, "Reading [");
  pc::win::LogConsoleGlyphs(log, "C:\\A\aB\bC\rD\nE\x1b\x7f\x01.BBS");
  pc::win::LogConsoleText(log, "]\r\n");
  pc::win::LogConsoleGlyphs(log, "C:\\X\n");  // a line feed at the end leaves the line open
  pc::win::EndConsoleLog(log);
  EXPECT_EQ(written, "Reading [C:\\A•B◘C♪D◙E←⌂☺.BBS]\r\nC:\\X◙\r\n");
}

TEST(WindowsConsoleLog, AFullBufferIsWrittenOutAndNothingIsLost) {
  written.clear();
  pc::win::ConsoleLog log;
  log.write = Collect;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    pc::win::LogConsoleText(log, "line \xC4\xC4\r\n");  // ── : three bytes each in UTF-8
    expected += "line ──\r\n";
  }
  EXPECT_FALSE(written.empty());
  pc::win::FlushConsoleLog(log);
  EXPECT_EQ(written, expected);
}

}  // namespace

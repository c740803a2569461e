// The log-mode console: console text converted to lines in the locale's character set, without the
// teletype controls a log has no use for, buffered and written to standard output.
#include "platform/terminal/console_log.h"

#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminal/terminal.h"

namespace pc::term {

ConsoleLog consoleLog;

void ResetConsoleLog() {
  consoleLog.length = 0;
  consoleLog.lineOpen = false;
  consoleLog.charset = Charset::Utf8;
}

void FlushConsoleLog() {
  WriteAll(kOut, consoleLog.buffer, static_cast<std::size_t>(consoleLog.length));
  consoleLog.length = 0;
}

namespace {

// With `controls`, CR, LF, BEL and BS act as a teletype's (a line end, or nothing in a log);
// without, every byte is its character.
void LogBytes(std::string_view text, bool controls) {
  const GlyphBytes* glyphs = GlyphTable(consoleLog.charset);
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    bool lineEnd = controls && b == '\n';
    if (controls && (b == '\r' || b == 7 || b == 8)) continue;  // a log has no use for them
    GlyphBytes glyph = lineEnd ? GlyphBytes{1, {'\n'}} : glyphs[b];
    std::size_t n = glyph.length;
    if (static_cast<std::size_t>(consoleLog.length) + n > sizeof consoleLog.buffer) {
      FlushConsoleLog();
    }
    std::memcpy(consoleLog.buffer + consoleLog.length, glyph.bytes, n);
    consoleLog.lineOpen = !lineEnd;
    consoleLog.length = static_cast<std::sig_atomic_t>(consoleLog.length + static_cast<int>(n));
  }
}

}  // namespace

void LogConsoleText(std::string_view text) { LogBytes(text, true); }
void LogConsoleGlyphs(std::string_view text) { LogBytes(text, false); }

void EndConsoleLog() {
  if (consoleLog.lineOpen) LogConsoleText("\n");
  FlushConsoleLog();
}

}  // namespace pc::term

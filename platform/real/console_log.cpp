// The console log: console text as lines in the log's character set, without the teletype
// controls a log has no use for, each handed to the writer in one piece as it ends.
#include "platform/real/console_log.h"

#include <cstring>

namespace pc::real {
namespace {

constexpr GlyphBytes kLineEnds[] = {{1, {'\n', 0, 0}}, {2, {'\r', '\n', 0}}};

// With `controls`, CR, LF, BEL and BS act as a teletype's (a line end, or nothing in a log);
// without, every byte is its character.
void LogBytes(ConsoleLog& log, std::string_view text, bool controls) {
  const GlyphBytes* glyphs = GlyphTable(log.charset);
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    bool lineEnd = controls && b == '\n';
    if (controls && (b == '\r' || b == 7 || b == 8)) continue;
    const GlyphBytes& glyph = lineEnd ? kLineEnds[static_cast<int>(log.lineEnd)] : glyphs[b];
    std::size_t n = glyph.length;
    if (static_cast<std::size_t>(log.length) + n > sizeof log.buffer) FlushConsoleLog(log);
    std::memcpy(log.buffer + log.length, glyph.bytes, n);
    log.lineOpen = !lineEnd;
    log.length = static_cast<std::sig_atomic_t>(log.length + static_cast<int>(n));
    // A run killed later still leaves every line up to here in its log.
    if (lineEnd) FlushConsoleLog(log);
  }
}

}  // namespace

void StartConsoleLog(ConsoleLog& log, void (*write)(const char*, std::size_t), Charset charset,
                     LineEnd lineEnd) {
  log.write = write;
  log.charset = charset;
  log.lineEnd = lineEnd;
  log.length = 0;
  log.lineOpen = false;
}

void LogConsoleText(ConsoleLog& log, std::string_view text) { LogBytes(log, text, true); }
void LogConsoleGlyphs(ConsoleLog& log, std::string_view text) { LogBytes(log, text, false); }

void FlushConsoleLog(ConsoleLog& log) {
  if (log.length > 0 && log.write != nullptr) {
    log.write(log.buffer, static_cast<std::size_t>(log.length));
  }
  log.length = 0;
}

void EndConsoleLog(ConsoleLog& log) {
  if (log.lineOpen) LogConsoleText(log, "\n");
  FlushConsoleLog(log);
}

}  // namespace pc::real

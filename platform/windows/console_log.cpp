// The console log: console text as UTF-8 lines with CR LF ends, held in a fixed buffer.
#include "platform/windows/console_log.h"

#include <cstring>

#include "platform/cp437.h"

namespace pc::win {

std::size_t LogBytes(std::uint8_t b, char* out) {
  switch (b) {
    case '\r':
    case 7:
    case 8:
      return 0;
    case '\n':
      out[0] = '\r';
      out[1] = '\n';
      return 2;
    default:
      return Cp437ToUtf8(b, out);
  }
}

void FlushConsoleLog(ConsoleLog& log) {
  std::size_t length = log.length;
  log.length = 0;
  if (length > 0 && log.write != nullptr) log.write(log.buffer, length);
}

namespace {

// With `controls`, the teletype's bytes act as LogBytes says; without, each is its glyph.
void LogEach(ConsoleLog& log, std::string_view text, bool controls) {
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    char bytes[4];
    std::size_t n = controls ? LogBytes(b, bytes) : Cp437ToUtf8(b, bytes);
    if (n == 0) continue;
    if (log.length + n > sizeof log.buffer) FlushConsoleLog(log);
    std::memcpy(log.buffer + log.length, bytes, n);
    log.length += n;
    log.lineOpen = !controls || b != '\n';
  }
}

}  // namespace

void LogConsoleText(ConsoleLog& log, std::string_view text) { LogEach(log, text, true); }
void LogConsoleGlyphs(ConsoleLog& log, std::string_view text) { LogEach(log, text, false); }

void EndConsoleLog(ConsoleLog& log) {
  if (log.lineOpen) LogConsoleText(log, "\n");
  FlushConsoleLog(log);
}

}  // namespace pc::win

// The log-mode console: console text converted to UTF-8 lines, without the teletype controls a
// log has no use for, buffered and written to standard output.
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
}

void FlushConsoleLog() {
  WriteAll(kOut, consoleLog.buffer, static_cast<std::size_t>(consoleLog.length));
  consoleLog.length = 0;
}

void LogConsoleText(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    if (b == '\r' || b == 7 || b == 8) continue;  // teletype controls a log has no use for
    char utf8[4];
    std::size_t n = b == '\n' ? (utf8[0] = '\n', 1) : Cp437ToUtf8(b, utf8);
    if (static_cast<std::size_t>(consoleLog.length) + n > sizeof consoleLog.buffer) {
      FlushConsoleLog();
    }
    std::memcpy(consoleLog.buffer + consoleLog.length, utf8, n);
    consoleLog.lineOpen = b != '\n';
    consoleLog.length = static_cast<std::sig_atomic_t>(consoleLog.length + static_cast<int>(n));
  }
}

void EndConsoleLog() {
  if (consoleLog.lineOpen) LogConsoleText("\n");
  FlushConsoleLog();
}

}  // namespace pc::term

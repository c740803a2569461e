// The console without a terminal (cron, a BBS event, a pipe): the text the program writes to
// its console, as plain lines on standard output for a log, in the locale's character set.
#pragma once

#include <csignal>
#include <string_view>

#include "platform/cp437.h"

namespace pc::term {

// A fixed buffer, so that a signal handler can still write what it holds when the program is
// killed.
struct ConsoleLog {
  char buffer[16384];
  volatile std::sig_atomic_t length = 0;
  bool lineOpen = false;            // the log's last line has no line end yet
  Charset charset = Charset::Utf8;  // the lines' characters, as the locale names them
};
extern ConsoleLog consoleLog;
void ResetConsoleLog();

// Console text (code page 437, teletype controls) added to the log.
void LogConsoleText(std::string_view text);
// Console text written as characters only: its control codes show as their glyphs.
void LogConsoleGlyphs(std::string_view text);
// Async-signal-safe: writes what the buffer holds.
void FlushConsoleLog();
// The end of the program: a line it left open (a failed check) still ends, then all is written.
void EndConsoleLog();

}  // namespace pc::term

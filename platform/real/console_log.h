// The console without a screen (cron, a BBS event, a scheduled task, a pipe): the text the
// program writes to its console as plain lines for a log, each line handed whole, as soon as it
// ends, to a small writer that puts it on standard output.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

#include "platform/cp437.h"

namespace pc::real {

// How the log's lines end: LF on Linux, CR LF on Windows.
enum class LineEnd : std::uint8_t { Lf, CrLf };

// The line being written waits in a fixed buffer until it ends, so that each line reaches the
// log in one write (the lines of two runs sharing a log never mix within a line) and a signal
// handler or the console's control handler can still end and write it.
struct ConsoleLog {
  // Writes every byte it is given unless the output is gone; async-signal-safe.
  void (*write)(const char* data, std::size_t length) = nullptr;
  Charset charset = Charset::Utf8;  // the lines' characters
  LineEnd lineEnd = LineEnd::Lf;
  char buffer[16384];
  volatile std::sig_atomic_t length = 0;
  bool lineOpen = false;  // the log's last line has no line end yet
};

// An empty log that hands its lines to write.
void StartConsoleLog(ConsoleLog& log, void (*write)(const char*, std::size_t), Charset charset,
                     LineEnd lineEnd);
// Console text (code page 437, teletype controls) added to the log: a line feed ends the line,
// which is written then; the teletype's CR, BEL and BS have no place in a log.
void LogConsoleText(ConsoleLog& log, std::string_view text);
// Console text written as characters only: every byte its glyph, the control codes too.
void LogConsoleGlyphs(ConsoleLog& log, std::string_view text);
// Async-signal-safe: writes what the buffer holds, a line's start too (one longer than the
// buffer).
void FlushConsoleLog(ConsoleLog& log);
// The end of the program: a line it left open (a failed check) still ends and is written.
// Async-signal-safe, for a handler that ends the program.
void EndConsoleLog(ConsoleLog& log);

}  // namespace pc::real

// The console's text as plain lines when standard output is no console (a scheduled task, a
// BBS event writing to a file): each code page 437 glyph in UTF-8, lines ended with CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc::win {

// The log's bytes for one byte of console text, into out (at least 4 bytes); how many. The
// teletype's CR, BEL and BS have no place in a log; a line feed ends the line with CR LF.
std::size_t LogBytes(std::uint8_t consoleByte, char* out);

// The log itself: console text collected in a fixed buffer (so that an emergency end can still
// write what it holds) and handed to write, which puts it on standard output.
struct ConsoleLog {
  void (*write)(const char* data, std::size_t length) = nullptr;
  char buffer[16384];
  std::size_t length = 0;
  bool lineOpen = false;  // the last line has no line end yet
};

void LogConsoleText(ConsoleLog& log, std::string_view text);
// Console text written as characters only: every byte its glyph, the control codes too.
void LogConsoleGlyphs(ConsoleLog& log, std::string_view text);
void FlushConsoleLog(ConsoleLog& log);
// A line the program left open (a failed check) still ends the log's last line.
void EndConsoleLog(ConsoleLog& log);

}  // namespace pc::win

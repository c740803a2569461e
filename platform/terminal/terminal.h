// What the parts of the terminal machine share: the terminal's descriptors, a write that
// finishes (async-signal-safe, so the signal handlers use it too) and the console log.
#pragma once

#include <cstddef>

#include "platform/real/console_log.h"

namespace pc::term {

constexpr int kIn = 0;
constexpr int kOut = 1;

// Writes every byte unless the descriptor is gone; retries after a signal.
void WriteAll(int fd, const char* data, std::size_t length);

// The console text when standard output is no terminal; a signal handler writes out what it
// holds.
extern real::ConsoleLog consoleLog;

}  // namespace pc::term

// What the parts of the terminal machine share: the terminal's descriptors and a write that
// finishes (async-signal-safe, so the signal handlers use it too).
#pragma once

#include <cstddef>

namespace pc::term {

constexpr int kIn = 0;
constexpr int kOut = 1;

// Writes every byte unless the descriptor is gone; retries after a signal.
void WriteAll(int fd, const char* data, std::size_t length);

}  // namespace pc::term

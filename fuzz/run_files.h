// What the bulletin's fuzz targets do alike with a run's files: the inputs written whole, the
// outputs read back, and the ANSI report as a terminal without colour would show it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_run {

// A fault of the fuzzer's own set-up, not of the program: it ends the run all the same.
inline void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool written = fd >= 0;
  while (written && size > 0) {
    ssize_t n = write(fd, data, size);
    written = n > 0;
    if (written) {
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  if (fd >= 0) close(fd);
  if (!written) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// Empty when the run left no such file.
inline std::string ReadWhole(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, n);
  close(fd);
  return text;
}

// The switches taken out; false for an escape that begins no control sequence.
inline bool WithoutEscapes(const std::string& ansi, std::string& plain) {
  plain.clear();
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] != '\x1b') {
      plain.push_back(ansi[i]);
      continue;
    }
    if (i + 1 >= ansi.size() || ansi[i + 1] != '[') return false;
    i += 2;
    while (i < ansi.size() &&
           !((ansi[i] >= 'A' && ansi[i] <= 'Z') || (ansi[i] >= 'a' && ansi[i] <= 'z')))
      ++i;
  }
  return true;
}

}  // namespace fuzz_run

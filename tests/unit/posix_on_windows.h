// The few POSIX calls the unit tests set up files with, for the Windows build: mingw brings
// most of them (stat, chmod, unlink, getcwd, chdir); these are the rest. Empty elsewhere. Also
// the mark of a test that states a fact of the Linux file system only.
#pragma once

// First in a test of case variants side by side, POSIX modes and the like: skipped on Windows,
// whose file system ignores case and has attributes in place of modes.
#ifdef _WIN32
#define LINUX_FILE_SYSTEM_ONLY() GTEST_SKIP() << "a fact of the Linux file system"
#else
#define LINUX_FILE_SYSTEM_ONLY() static_cast<void>(0)
#endif

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

// Windows has no hang-up signal; the console machine ends a closed console's run with this one.
#ifndef SIGHUP
#define SIGHUP 1
#endif

inline int mkdir(const char* path, int /*mode*/) { return ::_mkdir(path); }

// Windows has no symbolic links the tests make, so lstat is stat.
inline int lstat(const char* path, struct stat* st) { return ::stat(path, st); }

// Nobody is root: the read-only attribute holds for every user.
inline unsigned geteuid() { return 1000; }

// Replaces the trailing XXXXXX and creates the directory, as POSIX does.
inline char* mkdtemp(char* pattern) {
  std::size_t length = std::strlen(pattern);
  if (length < 6) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = kLetters[random() % 36];
    if (::_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
#endif

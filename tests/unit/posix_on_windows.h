// The few POSIX calls the unit tests set up files with, for the Windows build: mingw brings
// most of them (stat, chmod, unlink, getcwd, chdir); these are the rest. Empty elsewhere. Also
// the mark of a test that states a fact of the Linux file system only, and UTF-8 names for the
// standard library's file calls.
#pragma once

#include <filesystem>
#include <string>

// A UTF-8 name as the standard library's file calls take it: on Windows a narrow name would be
// read in the ANSI code page, so it goes as UTF-8 explicitly; elsewhere the bytes as they are.
inline std::filesystem::path HostPath(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::path(utf8);
#endif
}

// First in a test of case variants side by side, POSIX modes and the like: skipped on Windows,
// whose file system ignores case and has attributes in place of modes.
#ifdef _WIN32
#define LINUX_FILE_SYSTEM_ONLY() GTEST_SKIP() << "a fact of the Linux file system"
constexpr bool kLinuxFileSystem = false;
#else
#define LINUX_FILE_SYSTEM_ONLY() static_cast<void>(0)
constexpr bool kLinuxFileSystem = true;
#endif

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
  // Seeded from the process and the clock too: tests run in parallel, one process each.
  static std::mt19937 random{std::random_device{}() ^ static_cast<unsigned>(::_getpid()) ^
                             static_cast<unsigned>(std::time(nullptr))};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = kLetters[random() % 36];
    if (::_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
#endif

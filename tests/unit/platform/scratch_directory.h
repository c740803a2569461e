// A fresh temporary directory for one test: created under /tmp, made the current directory,
// and removed (with everything in it, read-only files too) when the test ends. Plus small
// helpers for real files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_system.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"
#include "remove_tree.h"

class ScratchDirectory {
 public:
  ScratchDirectory() {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
    char pattern[] = "/tmp/quorl-files-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
    if (::chdir(path_.c_str()) != 0) std::abort();
  }
  ~ScratchDirectory() {
    pc::CloseAllFiles();
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) std::abort();
    RemoveTree(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

// The scripted machine, reset, in a scratch directory.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::script::Reset(); }
  void TearDown() override {
    pc::CloseAllFiles();
    pc::script::Reset();
  }
  ScratchDirectory scratch;
};

inline void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << name;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

inline void MakeReadOnly(const std::string& name) { ASSERT_EQ(::chmod(name.c_str(), 0444), 0); }

inline unsigned ModeBits(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return ~0u;
  return st.st_mode & 07777;
}

inline mode_t CurrentUmask() {
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// A file under an advisory lock of an open file of its own, or a directory under the lock a
// run of the programs holds (another run at work there, as far as this process can tell); let
// go when destroyed.
class HeldFile {
 public:
  explicit HeldFile(const std::string& name) {
    pc::fs::NameInfo info;
    if (pc::fs::Inspect(name.c_str(), true, info) == 0 && info.directory()) {
      EXPECT_EQ(pc::fs::OpenDirectory(name.c_str(), directory_), 0) << name;
      EXPECT_EQ(pc::fs::LockDirectory(directory_, file_), 0) << name;
      EXPECT_NE(file_, pc::fs::kNoNativeFile) << name << ": no lock taken";
      return;
    }
#ifdef _WIN32
    // Windows has no flock: the lock the file layer's own host part takes, on a handle of its own.
    pc::fs::NameInfo opened;
    EXPECT_EQ(pc::fs::Open(name.c_str(), pc::fs::Creation::OpenForReading, file_, opened), 0)
        << name;
    EXPECT_EQ(pc::fs::TryLock(file_), 0) << name;
#else
    file_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(file_, 0) << name;
    EXPECT_EQ(::flock(static_cast<int>(file_), LOCK_EX | LOCK_NB), 0) << name;
#endif
  }
  HeldFile(HeldFile&& other) noexcept : file_(other.file_), directory_(other.directory_) {
    other.file_ = other.directory_ = pc::fs::kNoNativeFile;
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() {
    if (directory_ != pc::fs::kNoNativeFile) {
      pc::fs::UnlockDirectory(directory_, file_);
      pc::fs::Close(directory_);
    } else if (file_ != pc::fs::kNoNativeFile) {
      pc::fs::Close(file_);
    }
  }

 private:
  pc::fs::NativeFile file_ = pc::fs::kNoNativeFile;
  pc::fs::NativeFile directory_ = pc::fs::kNoNativeFile;
};

// Names in a directory, sorted, without "." and "..".
inline std::vector<std::string> Listing(const std::string& directory = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

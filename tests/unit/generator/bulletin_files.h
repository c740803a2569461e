// Real files for the bulletin's tests: a fresh temporary directory per test (the current
// directory while it lives), whole-file reads and writes, and lastcall.bbs records.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files/dos_files.h"
#include "posix_on_windows.h"
#include "remove_tree.h"

namespace bulletin_test {

class TempDir {
 public:
  TempDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bulletin.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    pc::CloseAllFiles();
    std::filesystem::current_path(previous_);
    RemoveTree(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  // Every name in the directory: what a failed run must leave exactly as it was.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(HostPath(path)); }

// The file as its writer left it a while ago, its time of change a minute back: a run reads it
// at once. One written just now is first watched until it stands still.
inline void LeftAlone(const std::string& path) {
  std::error_code error;
  std::filesystem::last_write_time(
      HostPath(path), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1),
      error);
}

// A lastcall.bbs record with the fields the generator reads; every length byte is the size of
// its text, and tests poke bytes afterwards for odd records.
struct Caller {
  std::uint8_t line = 1;
  std::string name = "User Name";
  std::string location = "SomeWhere";
  std::uint16_t speed = 14400;
  std::string logOn = "00:46";
  std::string logOff = "01:03";
  std::uint8_t attribute = 0;  // byte 117
  std::string handle = "";     // after the name, in its 72 bytes
};

inline void PutText(std::string& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

inline std::string Record(const Caller& c) {
  std::string r(118, '\0');
  r[0] = static_cast<char>(c.line);
  PutText(r, 1, c.name);
  if (!c.handle.empty()) PutText(r, 37, c.handle);
  PutText(r, 73, c.location);
  r[99] = static_cast<char>(c.speed & 0xFF);
  r[100] = static_cast<char>(c.speed >> 8);
  PutText(r, 105, c.logOn);
  PutText(r, 111, c.logOff);
  if (c.logOff.size() <= 5) r[117] = static_cast<char>(c.attribute);
  r.resize(118);
  return r;
}

// Plausible records of another BBS's layout, `size` bytes each: line, name, place, speed, log-on
// and log-off times, zeros to its size.
inline std::string OtherBbsRecords(int count, std::size_t size) {
  static const char* const kNames[] = {"Marta Kowalczyk", "Jens Albrecht",    "Rosa Delgado",
                                       "Tom Whitfield",   "Pieter van Dijk",  "Sysop",
                                       "Anna Lindqvist",  "Giorgos Papadakis"};
  static const char* const kTowns[] = {"Gdynia, Poland", "Kiel, Germany", "Valencia, Spain",
                                       "Leeds, UK",      "Utrecht, NL",   "Malmo, Sweden"};
  auto text = [](const std::string& t, std::size_t room) {
    std::string field(room, '\0');
    field[0] = static_cast<char>(t.size());
    field.replace(1, t.size(), t);
    return field;
  };
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    char on[8], off[8];
    std::snprintf(on, sizeof on, "%02d:%02d", 7 + i % 12, i * 13 % 60);
    std::snprintf(off, sizeof off, "%02d:%02d", 7 + i % 12, (i * 13 + 17) % 60);
    std::string r(1, static_cast<char>(1 + i % 4));
    r += text(kNames[i % 8], 36) + text(kTowns[i * 7 % 6], 26);
    const std::uint16_t speed = (i % 2) ? 14400 : 2400;
    r += static_cast<char>(speed & 0xFF);
    r += static_cast<char>(speed >> 8);
    r += text(on, 6) + text(off, 6);
    r.resize(size, '\0');
    bytes += r;
  }
  return bytes;
}

}  // namespace bulletin_test

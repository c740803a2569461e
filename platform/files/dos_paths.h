// Paths as the file layer works on them: a NUL-terminated copy the host can take, with its last
// component found and what the name was seen to be, its directory, and the DOS errors a missing
// name gives. Shared by the layer's parts, never seen above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/file_system.h"

namespace pc::files {

constexpr std::size_t kMaxPath = 4096;  // bytes of a path with its NUL, as Linux takes it

// A NUL-terminated copy of a path, whose last component the case match may replace by the one
// variant that exists; and what the name was found to be, where a look saw it, so that the
// operation does not look again.
struct PathBuffer {
  char text[kMaxPath];
  std::size_t length = 0;
  std::size_t lastStart = 0;  // index of the last component
  bool looked = false;        // `info` is the name's, its links not followed
  fs::NameInfo info;
  const char* c_str() const { return text; }
  std::string_view view() const { return std::string_view(text, length); }
};

// Copies `path` into `out`. Gives 0, or the DOS error for a name that cannot be one.
std::uint16_t CopyPath(std::string_view path, PathBuffer& out);

// The directory part of `p` as the host names it ("." for a bare name), NUL-terminated.
void DirectoryOf(const PathBuffer& p, char (&out)[kMaxPath]);
// The same for a path as the program gives it; an error for a path the host cannot take.
std::uint16_t DirectoryOf(std::string_view path, char (&out)[kMaxPath]);
// The directory `path` is in, opened; 3 when it is missing.
std::uint16_t OpenDirectoryOf(std::string_view path, fs::NativeFile& dir);

// What the name of `p` is, its links not followed: as a look found it before, or looked at now.
std::uint16_t LookAt(PathBuffer& p, fs::NameInfo& info);
// A missing name: 2 when the directory the name would be in exists, 3 when one on the way is
// missing.
std::uint16_t MissingNameError(const PathBuffer& p);
// A host answer about the name `p`, a missing name told apart from a missing directory.
std::uint16_t ForName(std::uint16_t error, const PathBuffer& p);

}  // namespace pc::files

// Paths as the file layer works on them: the copy the host takes, the directory a name is in,
// the errors of a missing name; and int 21h AH=47h, the current directory.
#include "platform/files/dos_paths.h"

#include <cstring>

#include "platform/files/file_system.h"
#include "platform/pc.h"

namespace pc::files {
namespace {

// The directory part of a path as the host names the directory: without its final separator,
// unless what is left would be the root or a drive ("/", "C:\\"); a drive alone ("C:") whole.
std::size_t DirectoryEnd(const PathBuffer& p) {
  std::size_t end = p.lastStart;
  if (!IsPathSeparator(p.text[end - 1])) return end;
  std::string_view rest(p.text, end - 1);
  return rest.empty() || DirectoryPartLength(rest) == rest.size() ? end : end - 1;
}

}  // namespace

std::uint16_t CopyPath(std::string_view path, PathBuffer& out) {
  if (path.empty()) return kFileNotFound;
  if (path.size() >= sizeof out.text) return kPathNotFound;
  if (std::memchr(path.data(), '\0', path.size()) != nullptr) return kFileNotFound;
  std::memcpy(out.text, path.data(), path.size());
  out.text[path.size()] = '\0';
  out.length = path.size();
  out.lastStart = DirectoryPartLength(path);
  out.looked = false;
  return kOk;
}

void DirectoryOf(const PathBuffer& p, char (&out)[kMaxPath]) {
  if (p.lastStart == 0) {
    std::memcpy(out, ".", 2);
    return;
  }
  std::size_t end = DirectoryEnd(p);
  std::memcpy(out, p.text, end);
  out[end] = '\0';
}

std::uint16_t DirectoryOf(std::string_view path, char (&out)[kMaxPath]) {
  PathBuffer p;
  if (std::uint16_t error = CopyPath(path, p)) return error;
  DirectoryOf(p, out);
  return kOk;
}

std::uint16_t OpenDirectoryOf(std::string_view path, fs::NativeFile& dir) {
  char directory[kMaxPath];
  if (std::uint16_t error = DirectoryOf(path, directory)) return error;
  std::uint16_t error = fs::OpenDirectory(directory, dir);
  return error == kFileNotFound ? std::uint16_t{kPathNotFound} : error;
}

std::uint16_t LookAt(PathBuffer& p, fs::NameInfo& info) {
  if (!p.looked) {
    if (std::uint16_t error = fs::Inspect(p.c_str(), false, p.info)) return error;
    p.looked = true;
  }
  info = p.info;
  return kOk;
}

std::uint16_t MissingNameError(const PathBuffer& p) {
  if (p.lastStart == 0) return kFileNotFound;
  char dir[kMaxPath];
  DirectoryOf(p, dir);
  fs::NameInfo info;
  if (fs::Inspect(dir, true, info) == kOk && info.directory()) return kFileNotFound;
  return kPathNotFound;
}

std::uint16_t ForName(std::uint16_t error, const PathBuffer& p) {
  return error == kFileNotFound ? MissingNameError(p) : error;
}

}  // namespace pc::files

namespace pc {

std::uint16_t CurrentDirectory(String& path) {
  path.clear();
  char directory[files::kMaxPath];
  if (std::uint16_t error = fs::CurrentDirectory(directory, sizeof directory)) return error;
  std::string_view found(directory);
  if (found.size() > String::capacity()) return kPathNotFound;
  path = found;
  return kOk;
}

}  // namespace pc

// The probes of the program's own directory and of a file that opens for reading, and the
// joining of a path they probe.
#include "common/file_probes.h"

#include "platform/pc.h"

std::string_view ProgramDirectory() { return pc::DirectoryPart(pc::ProgramPath()); }

bool JoinPath(String& path, std::string_view directory, std::string_view name) {
  path = directory;
  if (path.empty() || !pc::IsPathSeparator(path.back())) path += pc::PathSeparator();
  // Measured before the name goes on: once appended, a cut path would be no longer than the
  // capacity and the loss would not show. The directory is tested by itself because the assignment
  // above may already have cut it.
  bool fits =
      directory.size() <= String::capacity() && path.size() + name.size() <= String::capacity();
  path += name;
  return fits;
}

bool FileExists(std::string_view name, String* found, pc::ForeignName* foreign) {
  return FileReadProbe(name, found, foreign) == 0;
}

std::uint16_t FileReadProbe(std::string_view name, String* found, pc::ForeignName* foreign) {
  if (name.empty()) return pc::kFileNotFound;
  pc::FileHandle handle = pc::kNoFile;
  String opened;
  // A failed open returns here with `found` untouched, so a caller's text keeps what it held.
  if (std::uint16_t error = pc::FileOpenRead(name, handle, opened, foreign)) return error;
  if (found != nullptr) *found = opened;
  // A failing close fails the probe too, though `found` is already set by then.
  return pc::FileClose(handle);
}

Text<40> FileErrorReason(std::uint16_t error) {
  struct Reason {
    std::uint16_t error;
    std::string_view words;
  };
  // A new entry must fit the 40 characters of the result; the longest here has 23.
  static constexpr Reason kReasons[] = {
      {pc::kFileNotFound, "no such file"},
      {pc::kPathNotFound, "no such directory"},
      {pc::kTooManyOpenFiles, "too many open files"},
      {pc::kAccessDenied, "permission denied"},
      {pc::kDiskReadError, "the file ends too early"},
      {pc::kDiskWriteError, "the disk is full"},
      {pc::kWriteProtected, "the medium is read-only"},
      {pc::kDriveNotReady, "the drive is not ready"},
  };
  for (const Reason& r : kReasons) {
    if (r.error == error) return Text<40>(r.words);
  }
  // The largest number, 65535, gives "error 65535", 11 characters.
  Text<40> words("error ");
  words += DecimalText(error).view();
  return words;
}

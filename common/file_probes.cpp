// The probes of the program's own directory and of a file that opens for reading, and the
// joining of a path they probe.
#include "common/file_probes.h"

#include "platform/pc.h"

std::string_view ProgramDirectory() { return pc::DirectoryPart(pc::ProgramPath()); }

bool JoinPath(String& path, std::string_view directory, std::string_view name) {
  path = directory;
  if (path.empty() || !pc::IsPathSeparator(path.back())) path += pc::PathSeparator();
  bool fits =
      directory.size() <= String::capacity() && path.size() + name.size() <= String::capacity();
  path += name;
  return fits;
}

bool FileExists(std::string_view name, String* found, pc::ForeignName* foreign) {
  if (name.empty()) return false;
  pc::FileHandle handle = pc::kNoFile;
  String opened;
  if (pc::FileOpenRead(name, handle, opened, foreign) != pc::kOk) return false;
  if (found != nullptr) *found = opened;
  return pc::FileClose(handle) == pc::kOk;
}

// Removing a test's own directory with everything in it, also what the test made read-only:
// Windows deletes no read-only file, and no user but root empties a directory it may not write.
#pragma once

#include <filesystem>
#include <system_error>

inline void RemoveTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each entry made the owner's to change before the iterator goes into it; links are left as
  // they are (what they name is not the test's).
  fs::recursive_directory_iterator it(root, ignored), end;
  for (; it != end; it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;
    fs::perms wanted = fs::perms::owner_read | fs::perms::owner_write;
    if (it->is_directory(ignored)) wanted |= fs::perms::owner_exec;
    fs::permissions(it->path(), wanted, fs::perm_options::add, ignored);
  }
  fs::remove_all(root, ignored);
}

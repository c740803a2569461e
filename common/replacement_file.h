// Replacing a file without ever showing a half-written one: the new content goes to a fresh
// temporary file beside the target, which is flushed and renamed over the target once it is
// complete. A target that is a symbolic link of this user's or root's stays one: the file it
// names is replaced, keeping its permission bits (and owner and group where the process may set
// them). After any failure, or any end of the program before the commit, the target holds what
// it held before and no temporary file is left behind; one a killed run left is removed by the
// next replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

struct ReplacementFile {
  pc::FileHandle handle = pc::kNoFile;  // the temporary file, open for writing
  String target;                        // the name the content is put under
  String temporary;
  bool active = false;
};

// Refuses with 5, changing nothing, what pc::CheckReplaceable refuses: a link another user
// made (in its chain, or among its directories), a read-only file, a directory, a device, FIFO
// or socket. Otherwise waits (up to 10 s, then 5) until no other process replaces files in the
// target's directory, holds that directory while any replacement is under way (5 where what
// someone put under its lock file's name may not be taken away), removes the temporaries of the
// same target that no living run holds, and creates the temporary file (errors as the file
// layer gives them). `target` is then the file the links lead to. `foreign`, when given, names
// the link or what stood in the lock's way.
std::uint16_t BeginReplacement(ReplacementFile& file, std::string_view target,
                               pc::ForeignName* foreign = nullptr);
std::uint16_t WriteReplacement(ReplacementFile& file, const void* bytes, std::size_t count);
// Flushes and closes the temporary file (the replacement stays active), so that a flush or a
// close that fails is known before any of several targets is replaced.
std::uint16_t CloseReplacement(ReplacementFile& file);
// Closes the temporary file unless that was done, and renames it over the target.
std::uint16_t CommitReplacement(ReplacementFile& file);
// Puts several replacements in place as one, in these steps: every temporary file is closed; a
// target another program holds so that it cannot be renamed over (pc::FileInUse) fails it with
// 5; the previous content of each target but the last is kept under a second name (where the
// file system has them); each temporary file is renamed over its target in turn. When a step
// fails, the targets already replaced get their previous content back or, if they had none,
// are removed again. Then every replacement is over (no temporary file or second name stays),
// and after a success the directories are flushed. `failedFile`, when given, is the index of
// the file whose close, target or rename failed (0 on success).
std::uint16_t CommitReplacements(ReplacementFile* const* files, int count,
                                 int* failedFile = nullptr);
// Closes and erases the temporary file; the target is untouched. Also run for every still
// active replacement when the program ends through the run-time (Halt, RunError, break).
void AbandonReplacement(ReplacementFile& file);

// The generator's probes of its own directory, of files (both shared with QUORLCFG, in
// common/file_probes.h) and of directories, and its error sound. The probes never end the
// program: every failure becomes a result of false.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/file_probes.h"
#include "generator/text_ops.h"
#include "platform/text.h"

// True when a new file can be created, closed and erased in the directory (empty: the current
// one). An existing probe file is never touched; another name is tried instead. `error`, when
// given, gets the DOS error of the step that failed (80 when every probe name was taken).
bool DirectoryWritable(std::string_view directory, std::uint16_t* error = nullptr);
// The caller file's path as the run looks for it: RA, a separator where it lacks one, and
// lastcall.bbs. False when that does not fit a text.
bool JoinCallerPath(String& path);
// 300 Hz for 300 ms, 200 Hz for 300 ms, then silence.
void ErrorBeep();

// The generator's probes of its own directory, of files and of directories, and its error
// sound. The probes never end the program: every failure becomes a result of false.
#pragma once

#include <string_view>

#include "generator/text_ops.h"
#include "platform/text.h"

// The directory of the running program up to and including its last separator; empty when the
// program path holds none, so that names built on it refer to the current directory. Not cut to
// a text's length: the caller sees when a name joined to it would not fit.
std::string_view ProgramDirectory();
// True when the file can be opened for reading and closed again: reading is all the generator
// does with the files it probes.
bool FileExists(std::string_view name);
// True when a new file can be created, closed and erased in the directory (empty: the current
// one). An existing probe file is never touched; another name is tried instead.
bool DirectoryWritable(std::string_view directory);
// 300 Hz for 300 ms, 200 Hz for 300 ms, then silence.
void ErrorBeep();

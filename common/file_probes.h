// The probes both programs make of the files they only read: the program's own directory, a
// path joined from a directory and a name, a file that opens for reading. They never end the
// program: a failure is a result of false.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

// The directory of the running program up to and including its last separator; empty when the
// program path holds none. Not cut to a text's length: the caller sees when a name joined to it
// would not fit.
std::string_view ProgramDirectory();
// A file's path from its directory and its name, with the separator between them as AddBackslash
// puts it (an empty directory becomes the separator). False when the whole path does not fit a
// text: cut, it could name some other file ("QUORL.C", "lastcall.b").
bool JoinPath(String& path, std::string_view directory, std::string_view name);
// True when the file can be opened for reading and closed again: reading is all the programs
// do with the files they probe. `found`, when given, gets the path under the name the file
// system holds (the last component matched by case), for the status lines.
// A file reached through a link another user made does not open (see pc::FileOpenRead):
// `foreign`, when given, names that link.
bool FileExists(std::string_view name, String* found = nullptr,
                pc::ForeignName* foreign = nullptr);
// The same probe, with the DOS error that made it fail (0 when the file opens for reading): 2 no
// such file (nor a FIFO or a device, which are not there), 3 no such directory, 5 not readable
// (or reached through another user's link: `foreign` names it).
std::uint16_t FileReadProbe(std::string_view name, String* found = nullptr,
                            pc::ForeignName* foreign = nullptr);

// What a DOS error number means for a file, in a few words: "permission denied"; "error N" for
// one without words.
Text<40> FileErrorReason(std::uint16_t error);

// How the file layer splits paths and which names are devices, for both kinds of file system
// the programs meet: POSIX ('/' only) and Windows ('\' and '/', drive letters, device names).
// Pure rules, so that both kinds are tested on every machine.
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

enum class PathStyle { Posix, Windows };

#ifdef _WIN32
constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The separator a directory gets appended: '\' on Windows, '/' on POSIX.
char PathSeparatorOf(PathStyle style);
// A character that separates directories: '\' and '/' on Windows, '/' on POSIX.
bool IsPathSeparatorOf(PathStyle style, char c);
// Length of the directory part: up to and including the last separator or, on Windows, the
// colon of a leading drive letter ("C:LC" has the directory part "C:"); 0 when there is none.
std::size_t DirectoryPartLengthOf(PathStyle style, std::string_view path);
// Length of the root a path begins with, above which no ".." goes: "/" on POSIX; on Windows a
// drive ("C:\", or "C:" alone, the drive's own directory), a separator alone (the current
// drive's root), a share ("\\server\share\") or a long form's ("\\?\C:\"); 0 for a
// relative path.
std::size_t RootLengthOf(PathStyle style, std::string_view path);
// A name as the directory stores it when a file is made under it: on Windows without the dots
// and spaces at its end, which Windows drops ("QUORL.ANS." and "QUORL.ANS " make QUORL.ANS);
// unchanged on POSIX.
std::string_view StoredNameOf(PathStyle style, std::string_view name);
// True when the last component of the path is a device rather than a file: on Windows CON,
// PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, and COM and LPT with a superscript 1, 2 or 3 (UTF-8),
// in any case, with or without an extension.
bool IsDeviceNameOf(PathStyle style, std::string_view path);
// True when the last component holds a character Windows allows in no file name: * ? < > | "
// or a control byte (0x01-0x1F). Never on POSIX.
bool HasReservedCharacterOf(PathStyle style, std::string_view path);

}  // namespace pc

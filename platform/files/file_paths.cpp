// The path rules of the file layer for POSIX and Windows, and the native ones behind pc.h.
#include "platform/files/file_paths.h"

#include "platform/files/ascii_case.h"
#include "platform/pc.h"

namespace pc {

// Judges names by their text alone, never asking the host whether anything exists.
// DirectoryPartLengthOf cuts a path in two, and IsDeviceNameOf and HasReservedCharacterOf look
// only at what follows the cut. No state is kept: the style comes in as an argument, and the
// functions without "Of" pass kNativePathStyle.
char PathSeparatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool IsPathSeparatorOf(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

std::size_t DirectoryPartLengthOf(PathStyle style, std::string_view path) {
  // Scans backwards with i one past the character tested, so the separator counts as directory:
  // "C:\LC\A.ANS" gives 6.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparatorOf(style, path[i - 1])) return i;
  }
  // Reached only when no separator was found, so "C:\X" has already returned 3 and only forms like
  // "C:LC" give 2.
  bool drive =
      style == PathStyle::Windows && path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
  return drive ? 2 : 0;
}

bool IsDeviceNameOf(PathStyle style, std::string_view path) {
  if (style != PathStyle::Windows) return false;
  std::string_view name = path.substr(DirectoryPartLengthOf(style, path));
  // Cuts at the first dot, not the last: "nul.tar.gz" is judged as "nul".
  name = name.substr(0, name.find('.'));
  // Windows ignores spaces before the extension too ("NUL .TXT" is the device).
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  constexpr std::string_view kPlainDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kPlainDevices) {
    if (SameIgnoringAsciiCase(name, device)) return true;
  }
  constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};
  // Windows counts the superscript digits of its ANSI code page as digits too: ¹ ² ³.
  constexpr std::string_view kNumbers[] = {"1", "2", "3", "4",        "5",        "6",
                                           "7", "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  for (std::string_view device : kNumberedDevices) {
    if (name.size() < 4 || !SameIgnoringAsciiCase(name.substr(0, 3), device)) continue;
    for (std::string_view number : kNumbers) {
      // The whole rest must match, since a superscript digit takes two bytes; "COM10" leaves "10"
      // and is an ordinary name.
      if (name.substr(3) == number) return true;
    }
  }
  return false;
}

bool HasReservedCharacterOf(PathStyle style, std::string_view path) {
  if (style != PathStyle::Windows) return false;
  for (char c : path.substr(DirectoryPartLengthOf(style, path))) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control bytes
    // without this cast.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("*?<>|\"").find(c) != std::string_view::npos) return true;
  }
  return false;
}

char PathSeparator() { return PathSeparatorOf(kNativePathStyle); }
bool IsPathSeparator(char c) { return IsPathSeparatorOf(kNativePathStyle, c); }
std::size_t DirectoryPartLength(std::string_view path) {
  return DirectoryPartLengthOf(kNativePathStyle, path);
}
bool IsDeviceName(std::string_view path) { return IsDeviceNameOf(kNativePathStyle, path); }
bool HasReservedCharacter(std::string_view path) {
  return HasReservedCharacterOf(kNativePathStyle, path);
}

}  // namespace pc

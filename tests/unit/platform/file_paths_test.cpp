// The file layer's path rules for both kinds of file system, on every machine: where a path's
// directory part ends (check 3's split, check 5's directory, the temporary beside its target),
// the separator a directory gets, and the Windows device names that are no files.
#include "platform/files/file_paths.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/pc.h"

namespace {

using pc::PathStyle;

TEST(FilePaths, DirectoryPartEndsAtTheLastSeparatorOrADriveAlone) {
  struct Case {
    std::string_view path;
    std::size_t posix;
    std::size_t windows;
  } cases[] = {
      {"", 0, 0},
      {"QUORL", 0, 0},
      {"/srv/bbs/quorl", 9, 9},
      {"sub\\T.TXT", 0, 4},  // the temporary of sub\T.TXT belongs in sub
      {"C:\\RA\\TXTFILES\\QUORL", 0, 15},
      {"C:/RA/TXTFILES/QUORL", 15, 15},
      {"C:\\RA/mixed\\LC", 6, 12},
      {"C:LC", 0, 2},  // the current directory of drive C:
      {"C:", 0, 2},
      {"C:\\", 0, 3},
      {"\\\\server\\share\\LC", 0, 15},
      {"1:LC", 0, 0},  // no drive letter
      {"a:b:c", 0, 2},
      {"dir/", 4, 4},
      {"dir\\", 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::DirectoryPartLengthOf(PathStyle::Posix, c.path), c.posix) << c.path;
    EXPECT_EQ(pc::DirectoryPartLengthOf(PathStyle::Windows, c.path), c.windows) << c.path;
  }
}

TEST(FilePaths, SeparatorsOfEachStyle) {
  EXPECT_EQ(pc::PathSeparatorOf(PathStyle::Posix), '/');
  EXPECT_EQ(pc::PathSeparatorOf(PathStyle::Windows), '\\');
  for (char c : {'/', '\\', ':', 'a', '.'}) {
    EXPECT_EQ(pc::IsPathSeparatorOf(PathStyle::Posix, c), c == '/') << c;
    EXPECT_EQ(pc::IsPathSeparatorOf(PathStyle::Windows, c), c == '/' || c == '\\') << c;
  }
}

TEST(FilePaths, WindowsDeviceNamesWithOrWithoutExtension) {
  struct Case {
    std::string_view path;
    bool device;
  } cases[] = {
      {"CON", true},
      {"con", true},
      {"NUL", true},
      {"nul.txt", true},
      {"C:\\RA\\TXTFILES\\AUX", true},
      {"txt/PRN.ANS", true},
      {"COM1", true},
      {"com9.asc", true},
      {"LPT1", true},
      {"lpt9", true},
      {"NUL .TXT", true},
      {"C:CON", true},
      // The superscript digits (UTF-8), which Windows takes for digits too.
      {"COM\xC2\xB9", true},
      {"lpt\xC2\xB2.ANS", true},
      {"sub\\LPT\xC2\xB3", true},
      {"COM\xC2\xB4", false},  // an acute accent, no digit
      {"COM\xC2", false},
      {"COM\xC2\xB9\xC2\xB9", false},
      {"COM0", false},
      {"COM10", false},
      {"LPT", false},
      {"CONSOLE", false},
      {"NULL", false},
      {"ACON", false},
      {"CON\\QUORL", false},  // a directory of that name is not the question
      {"QUORL", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::IsDeviceNameOf(PathStyle::Windows, c.path), c.device) << c.path;
    EXPECT_FALSE(pc::IsDeviceNameOf(PathStyle::Posix, c.path)) << c.path;
  }
}

// Characters Windows allows in no name: such a name can only fail (or, with * and ?, name
// several files), so it is refused before anything is tried.
TEST(FilePaths, WindowsReservedCharactersInTheLastComponent) {
  struct Case {
    std::string_view path;
    bool reserved;
  } cases[] = {
      {"QUORL", false},       {"a*b", true},
      {"q?", true},           {"a<b", true},
      {"a>b", true},          {"a|b", true},
      {"a\"b", true},         {"tab\tname", true},
      {"bell\x07", true},     {"C:\\RA\\Q*", true},
      {"d*r\\QUORL", false},  {"\\\\?\\C:\\RA\\QUORL", false},
      {"caf\xC3\xA9", false}, {"C:LC", false},
      {"a:b", false},         {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::HasReservedCharacterOf(PathStyle::Windows, c.path), c.reserved) << c.path;
    EXPECT_FALSE(pc::HasReservedCharacterOf(PathStyle::Posix, c.path)) << c.path;
  }
}

TEST(FilePaths, TheSeamAnswersWithTheNativeStyle) {
  constexpr PathStyle kStyle = pc::kNativePathStyle;
  EXPECT_EQ(pc::PathSeparator(), pc::PathSeparatorOf(kStyle));
  EXPECT_EQ(pc::IsPathSeparator('\\'), pc::IsPathSeparatorOf(kStyle, '\\'));
  EXPECT_EQ(pc::DirectoryPartLength("C:LC"), pc::DirectoryPartLengthOf(kStyle, "C:LC"));
  EXPECT_EQ(pc::IsDeviceName("NUL"), pc::IsDeviceNameOf(kStyle, "NUL"));
  EXPECT_EQ(pc::HasReservedCharacter("a*b"), pc::HasReservedCharacterOf(kStyle, "a*b"));
#ifdef _WIN32
  EXPECT_EQ(kStyle, PathStyle::Windows);
#else
  EXPECT_EQ(kStyle, PathStyle::Posix);
#endif
}

}  // namespace

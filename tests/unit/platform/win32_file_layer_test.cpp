// The Windows file layer on a real Windows file system (under wine in the tests): names outside
// ASCII under their real names, the read-only attribute honoured whoever runs the program, and
// files that others may read, append to and move aside while this layer holds them open.
#include <direct.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <aclapi.h>

#include <filesystem>
#include <string>

#include "common/replacement_file.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_system.h"
#include "platform/pc.h"
#include "scratch_directory.h"

namespace {

using pc::FileHandle;

class Win32Files : public ScratchTest {};

std::uint16_t CreateWith(std::string_view name, std::string_view content) {
  FileHandle h = pc::kNoFile;
  if (std::uint16_t error = pc::FileCreate(name, h)) return error;
  std::size_t written = 0;
  std::uint16_t error = pc::FileWrite(h, content.data(), content.size(), written);
  std::uint16_t closed = pc::FileClose(h);
  return error != pc::kOk ? error : closed;
}

TEST_F(Win32Files, NamesOutsideAsciiAreTheFilesRealNames) {
  const char* names[] = {"caf\xC3\xA9.txt",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e.ANS",
                         "\xE2\x96\xA0.cfg"};
  for (const char* name : names) {
    ASSERT_EQ(CreateWith(name, "content"), pc::kOk) << name;
    std::filesystem::path real(std::u8string(reinterpret_cast<const char8_t*>(name)));
    EXPECT_TRUE(std::filesystem::exists(real)) << name;
    FileHandle h = pc::kNoFile;
    ASSERT_EQ(pc::FileOpen(name, h), pc::kOk) << name;
    char buffer[16];
    std::size_t got = 0;
    EXPECT_EQ(pc::FileRead(h, buffer, sizeof buffer, got), pc::kOk);
    EXPECT_EQ(std::string(buffer, got), "content");
    EXPECT_EQ(pc::FileClose(h), pc::kOk);
    EXPECT_EQ(pc::FileRename(name, "plain.txt"), pc::kOk) << name;
    EXPECT_FALSE(std::filesystem::exists(real)) << name;
  }
  // Bytes that are no UTF-8 name no file.
  FileHandle h = pc::kNoFile;
  EXPECT_EQ(pc::FileCreate("caf\xE9.txt", h), pc::kFileNotFound);
  EXPECT_EQ(pc::FileCreate("\xC3", h), pc::kFileNotFound);
}

TEST_F(Win32Files, TheReadOnlyAttributeIsHonouredByEveryOperation) {
  WriteFile("ro.txt", "kept");
  WriteFile("new.txt", "new");
  ASSERT_TRUE(::SetFileAttributesW(L"ro.txt", FILE_ATTRIBUTE_READONLY));
  FileHandle h = pc::kNoFile;
  EXPECT_EQ(pc::FileOpen("ro.txt", h), pc::kAccessDenied);
  EXPECT_EQ(pc::FileCreate("ro.txt", h), pc::kAccessDenied);
  EXPECT_EQ(pc::FileErase("ro.txt"), pc::kAccessDenied);
  EXPECT_EQ(pc::FileRename("new.txt", "ro.txt"), pc::kAccessDenied);
  EXPECT_EQ(pc::CheckReplaceable("ro.txt"), pc::kAccessDenied);
  EXPECT_EQ(ReadFile("ro.txt"), "kept");
  EXPECT_EQ(ReadFile("new.txt"), "new");
  EXPECT_EQ(pc::OpenFileCount(), 0);
  ASSERT_TRUE(::SetFileAttributesW(L"ro.txt", FILE_ATTRIBUTE_NORMAL));
}

TEST_F(Win32Files, OthersMayAppendToAndRenameAFileHeldOpenHere) {
  WriteFile("lastcall.bbs", "record 1");
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileOpen("lastcall.bbs", h), pc::kOk);
  // A node appending its record meanwhile.
  HANDLE node = ::CreateFileW(L"lastcall.bbs", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(node, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(node, ", record 2", 10, &n, nullptr));
  ::CloseHandle(node);
  char buffer[32];
  std::size_t got = 0;
  EXPECT_EQ(pc::FileRead(h, buffer, sizeof buffer, got), pc::kOk);
  EXPECT_EQ(std::string(buffer, got), "record 1, record 2");
  // The BBS moving it aside meanwhile (a new day's file).
  EXPECT_TRUE(::MoveFileExW(L"lastcall.bbs", L"lastcall.old", 0)) << ::GetLastError();
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("lastcall.old"), "record 1, record 2");
}

TEST_F(Win32Files, ABulletinBeingWrittenCanBeReadMeanwhile) {
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("QUORL.ANS", h), pc::kOk);
  std::size_t written = 0;
  ASSERT_EQ(pc::FileWrite(h, "half", 4, written), pc::kOk);
  HANDLE reader = ::CreateFileW(L"QUORL.ANS", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
}

TEST_F(Win32Files, DevicesAreNoFiles) {
  FileHandle h = pc::kNoFile;
  for (const char* name :
       {"NUL", "con", "aux.txt", "sub\\COM1.ANS", "LPT9", "COM\xC2\xB9", "lpt\xC2\xB3.ASC"}) {
    EXPECT_EQ(pc::FileCreate(name, h), pc::kAccessDenied) << name;
    EXPECT_EQ(pc::FileOpen(name, h), pc::kAccessDenied) << name;
    pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
    EXPECT_EQ(pc::CheckReplaceable(name, &why), pc::kAccessDenied) << name;
    EXPECT_EQ(why, pc::ReplaceRefusal::NotAFile) << name;
  }
  // Names no file can have are refused the same way before anything is tried.
  for (const char* name : {"a*b.ANS", "q?.ASC", "a<b", "a>b", "a|b", "a\"b", "tab\tname"}) {
    pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
    EXPECT_EQ(pc::CheckReplaceable(name, &why), pc::kAccessDenied) << name;
    EXPECT_EQ(why, pc::ReplaceRefusal::NotAFile) << name;
  }
  EXPECT_EQ(pc::OpenFileCount(), 0);
  EXPECT_TRUE(Listing().empty());
}

// The owner test behind the rule for links: a file of this user's (or the administrators') is
// trusted; one another user owns is not. And the owner a message names: the account as
// DOMAIN\name.
TEST_F(Win32Files, TheOwnerOfANameIsTrustedOnlyWhenItIsThisUserOrTheSystem) {
  WriteFile("mine", "x");
  bool trusted = false;
  ASSERT_EQ(pc::fs::TrustedOwner("mine", trusted), pc::kOk);
  EXPECT_TRUE(trusted);
  EXPECT_NE(pc::fs::TrustedOwner("missing", trusted), pc::kOk);
  String name;
  ASSERT_EQ(pc::FileOwnerName("mine", name), pc::kOk);
  wchar_t user[256];
  DWORD userLength = 256;
  ASSERT_TRUE(::GetUserNameW(user, &userLength));
  char userName[512];
  ASSERT_GT(
      ::WideCharToMultiByte(CP_UTF8, 0, user, -1, userName, sizeof userName, nullptr, nullptr), 0);
  std::string mine(name.view());
  EXPECT_TRUE(mine.ends_with(std::string("\\") + userName) || mine == "BUILTIN\\Administrators")
      << mine;
  EXPECT_EQ(pc::FileOwnerName("missing", name), pc::kFileNotFound);
  // Given to the Users group (S-1-5-32-545), as another user's file would be.
  WriteFile("theirs", "x");
  alignas(8) unsigned char sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinUsersSid, nullptr, sid, &size));
  if (::SetNamedSecurityInfoW(const_cast<wchar_t*>(L"theirs"), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION, sid, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS) {
    GTEST_SKIP() << "this user may not give a file away";
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(L"theirs", SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                    nullptr, nullptr, nullptr, &descriptor),
            ERROR_SUCCESS);
  bool given = ::EqualSid(owner, sid);
  ::LocalFree(descriptor);
  if (!given) GTEST_SKIP() << "the file system keeps no other owner (wine)";
  ASSERT_EQ(pc::fs::TrustedOwner("theirs", trusted), pc::kOk);
  EXPECT_FALSE(trusted);
  ASSERT_EQ(pc::FileOwnerName("theirs", name), pc::kOk);
  EXPECT_EQ(name.view(), "BUILTIN\\Users");
}

// The directory's lock is a hidden file no other process may open while a run holds it, and
// which is gone as soon as the run lets go; reading the directory, or holding the named mutex
// the lock once was, holds no run off.
TEST_F(Win32Files, TheDirectoryLockIsAFileOnlyTheRunHoldingItOpens) {
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"Global\\QUORL Z:/ANY/DIRECTORY");
  HANDLE reader = ::CreateFileW(L".", FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "Q.ANS"), pc::kOk);
  EXPECT_TRUE(pc::script::Speaker().empty()) << "no wait";
  DWORD attributes = ::GetFileAttributesW(L".quorl-lock");
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the lock is a file beside the target";
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  HANDLE other = ::CreateFileW(L".quorl-lock", GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "another process could open the held lock";
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  ASSERT_EQ(WriteReplacement(file, "new", 3), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(Listing(), std::vector<std::string>{"Q.ANS"});
  ::CloseHandle(reader);
  if (mutex != nullptr) ::CloseHandle(mutex);
}

TEST_F(Win32Files, BackslashesAndDriveLettersNameTheSameFiles) {
  ASSERT_EQ(::_mkdir("sub"), 0);
  ASSERT_EQ(CreateWith("sub\\T.TXT", "back"), pc::kOk);
  EXPECT_EQ(ReadFile("sub/T.TXT"), "back");
  char drive[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryA(sizeof drive, drive), 2u);
  std::string full = std::string(drive) + "\\sub\\T.TXT";
  FileHandle h = pc::kNoFile;
  EXPECT_EQ(pc::FileOpen(full, h), pc::kOk) << full;
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  // Drive-relative: the current directory of the drive.
  std::string relative = std::string(drive, 2) + "sub/T.TXT";
  EXPECT_EQ(pc::FileOpen(relative, h), pc::kOk) << relative;
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
}

// A bulletin the sysop made hidden (or system, or archived) stays so when it is replaced, and
// the replacement holds the new content with nothing left beside it.
TEST_F(Win32Files, AReplacedFileKeepsTheAttributesItWasGiven) {
  constexpr DWORD kGiven = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  WriteFile("Q.ANS", "old");
  ASSERT_TRUE(::SetFileAttributesW(L"Q.ANS", kGiven));
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "Q.ANS"), pc::kOk);
  ASSERT_EQ(WriteReplacement(file, "new", 3), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(::GetFileAttributesW(L"Q.ANS") & kGiven, kGiven);
  EXPECT_EQ(ReadFile("Q.ANS"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"Q.ANS"});
  ::SetFileAttributesW(L"Q.ANS", FILE_ATTRIBUTE_NORMAL);

  // A plain file stays plain: nothing is made hidden that was not.
  WriteFile("P.ANS", "old");
  ASSERT_TRUE(::SetFileAttributesW(L"P.ANS", FILE_ATTRIBUTE_NORMAL));
  ASSERT_EQ(BeginReplacement(file, "P.ANS"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(::GetFileAttributesW(L"P.ANS") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

// A bulletin in a deep directory: the name as typed fits the programs' 255-character texts, but
// with the current directory in front it passes Windows' classic 260-character limit. It is
// made, read, replaced and removed like any other. (Wine has no such limit: there this shows
// that the long form the layer then uses names the same files.)
TEST_F(Win32Files, NamesWhoseFullPathPassesMaxPathWork) {
  ASSERT_TRUE(std::filesystem::create_directory(std::string(100, 'c')));
  ASSERT_EQ(::_chdir(std::string(100, 'c').c_str()), 0);
  wchar_t here[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, here), 0u);
  std::wstring wide = std::wstring(L"\\\\?\\") + here;
  std::string deep = ".";
  for (int i = 0; i < 2; ++i) {
    wide += L"\\" + std::wstring(70, L'd');
    deep += "\\" + std::string(70, 'd');
    ASSERT_TRUE(::CreateDirectoryW(wide.c_str(), nullptr)) << ::GetLastError();
  }
  const std::string name = deep + "\\QUORL.ANS";
  ASSERT_GT(std::wcslen(here) + name.size(), 260u);
  ASSERT_EQ(CreateWith(name, "old"), pc::kOk);
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, name), pc::kOk);
  ASSERT_EQ(WriteReplacement(file, "new", 3), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileOpenRead(name, h), pc::kOk);
  char buffer[8];
  std::size_t got = 0;
  EXPECT_EQ(pc::FileRead(h, buffer, sizeof buffer, got), pc::kOk);
  EXPECT_EQ(std::string(buffer, got), "new");
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(pc::FileErase(name), pc::kOk);
  pc::CloseAllFiles();  // the directory held for the replacement, so that it can go
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(::RemoveDirectoryW(wide.c_str())) << ::GetLastError();
    wide.resize(wide.rfind(L'\\'));
  }
  ASSERT_EQ(::_chdir(".."), 0);
}

// A node showing the old bulletin holds it open without letting it be deleted (as most
// readers do): Windows then refuses the rename, so the pair stays the old one, whole, and the
// run ends with 5, without having made a second name of the old .ANS (which could not go again
// while the node holds the file) or renamed anything.
TEST_F(Win32Files, ABulletinANodeHoldsOpenKeepsTheOldPair) {
  WriteFile("Q.ANS", "old ansi");
  WriteFile("Q.ASC", "old plain");
  for (const wchar_t* held : {L"Q.ANS", L"Q.ASC"}) {
    HANDLE node = ::CreateFileW(held, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(node, INVALID_HANDLE_VALUE);
    ReplacementFile ansi, plain;
    ASSERT_EQ(BeginReplacement(ansi, "Q.ANS"), pc::kOk);
    ASSERT_EQ(BeginReplacement(plain, "Q.ASC"), pc::kOk);
    ASSERT_EQ(WriteReplacement(ansi, "new ansi", 8), pc::kOk);
    ASSERT_EQ(WriteReplacement(plain, "new plain", 9), pc::kOk);
    ReplacementFile* const both[] = {&ansi, &plain};
    EXPECT_EQ(CommitReplacements(both, 2), pc::kAccessDenied);
    ::CloseHandle(node);
    EXPECT_EQ(ReadFile("Q.ANS"), "old ansi");
    EXPECT_EQ(ReadFile("Q.ASC"), "old plain");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Q.ANS", "Q.ASC"}));
  }
  ReplacementFile ansi;
  ASSERT_EQ(BeginReplacement(ansi, "Q.ANS"), pc::kOk);
  ASSERT_EQ(WriteReplacement(ansi, "new ansi", 8), pc::kOk);
  EXPECT_EQ(CommitReplacement(ansi), pc::kOk);
  EXPECT_EQ(ReadFile("Q.ANS"), "new ansi");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"Q.ANS", "Q.ASC"}));
}

// A temporary in use is held against every other open of it, also this process's own (as the
// lock of an open file is elsewhere), and free again once closed.
TEST_F(Win32Files, AHeldFileIsHeldAgainstEveryOtherOpen) {
  WriteFile("T.TMP", "in use");
  FileHandle first = pc::kNoFile, second = pc::kNoFile;
  ASSERT_EQ(pc::FileOpen("T.TMP", first), pc::kOk);
  ASSERT_EQ(pc::FileOpen("T.TMP", second), pc::kOk);
  EXPECT_EQ(pc::FileHold(first), pc::kOk);
  EXPECT_EQ(pc::FileHold(second), pc::kAccessDenied);
  // The held byte lies past the data: the file still reads whole through another handle.
  char buffer[16];
  std::size_t got = 0;
  EXPECT_EQ(pc::FileRead(second, buffer, sizeof buffer, got), pc::kOk);
  EXPECT_EQ(std::string(buffer, got), "in use");
  EXPECT_EQ(pc::FileClose(first), pc::kOk);
  EXPECT_EQ(pc::FileHold(second), pc::kOk);
  EXPECT_EQ(pc::FileClose(second), pc::kOk);
}

}  // namespace

// The DOS-style file layer: error numbers, handles, case matching, short reads and writes,
// and the fault hook. Every test runs in its own scratch directory; the tests run as root in
// CI, so the read-only cases prove the layer checks the mode itself.
#include "platform/files/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"
#include "scratch_directory.h"

namespace {

using pc::FileHandle;
using pc::FileOp;

// Fixture that gives the tests a known starting directory: a writable file, a read-only file, an
// empty directory and a directory with one file. Tests name these entries by relative path and
// some compare the whole listing, so an entry added here must also be added to the expected
// listings below.
class DosFiles : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    WriteFile("plain.txt", "plain content");
    WriteFile("ro.txt", "read-only content");
    MakeReadOnly("ro.txt");
    ASSERT_EQ(::mkdir("adir", 0777), 0);
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    WriteFile("sub/inner.txt", "inner");
  }
};

// Runs one of the opening calls and returns its error number, closing the handle at once so that a
// success leaves nothing open. The parameter's type also picks the two-argument form of
// FileOpenRead, which has another form that reports the name it found.
std::uint16_t OpenAndClose(std::uint16_t (*open)(std::string_view, FileHandle&),
                           std::string_view path) {
  // A value that is not kNoFile, so the check after a failure proves that the call itself wrote
  // kNoFile and did not merely leave the handle alone.
  FileHandle h = 12345;
  std::uint16_t error = open(path, h);
  if (error != pc::kOk) {
    EXPECT_EQ(h, pc::kNoFile) << "a failed open gives no handle: " << path;
    return error;
  }
  EXPECT_NE(h, pc::kNoFile);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  return error;
}

// Runs a table of calls against one directory. The calls expected to succeed just open files and
// close them, so the cases do not depend on each other, and the checks after the loop can demand
// that the directory is as SetUp left it.
TEST_F(DosFiles, ErrorNumbers) {
  using Call = std::function<std::uint16_t()>;
  // These helpers build a call without running it. The names are captured by value because the
  // returned function runs later in the loop, after the helper's own parameters are gone.
  auto open = [](std::string p) -> Call { return [p] { return OpenAndClose(pc::FileOpen, p); }; };
  auto create = [](std::string p) -> Call {
    return [p] { return OpenAndClose(pc::FileCreate, p); };
  };
  auto createNew = [](std::string p) -> Call {
    return [p] { return OpenAndClose(pc::FileCreateNew, p); };
  };
  auto erase = [](std::string p) -> Call { return [p] { return pc::FileErase(p); }; };
  auto rename = [](std::string from, std::string to) -> Call {
    return [from, to] { return pc::FileRename(from, to); };
  };
  // The numbers separate a missing last name from a missing directory before it: "sub/missing.txt"
  // gives 2 because sub exists, while "nodir/missing.txt" gives 3. A file used as a directory
  // counts as a missing path, also 3. An existing entry that may not be used gives 5, and
  // create-new over an existing file gives 80. The case variants show that names are matched
  // before these refusals are decided.
  struct Case {
    const char* what;
    Call call;
    std::uint16_t error;
  } cases[] = {
      {"open an existing file", open("plain.txt"), 0},
      {"open in a subdirectory", open("sub/inner.txt"), 0},
      {"open by an absolute path", open(scratch.path() + "/plain.txt"), 0},
      {"open a missing file", open("missing.txt"), 2},
      {"open a missing file in a subdirectory", open("sub/missing.txt"), 2},
      {"open with a missing directory on the way", open("nodir/missing.txt"), 3},
      {"open with a missing directory deeper", open("sub/nodir/x/missing.txt"), 3},
      {"open through a file as if a directory", open("plain.txt/x"), 3},
      {"open a directory", open("adir"), 5},
      {"open a directory by a case variant", open("ADIR"), 5},
      {"open a read-only file", open("ro.txt"), 5},
      {"open the empty name", open(""), 2},
      {"create over a read-only file", create("ro.txt"), 5},
      {"create over a read-only file by a case variant", create("RO.TXT"), 5},
      {"create a directory name", create("adir"), 5},
      {"create with a missing directory on the way", create("nodir/new.txt"), 3},
      {"create the empty name", create(""), 2},
      {"create-new an existing file", createNew("plain.txt"), 80},
      {"create-new an existing file by a case variant", createNew("PLAIN.TXT"), 80},
      {"create-new with a missing directory on the way", createNew("nodir/new.txt"), 3},
      {"erase a read-only file", erase("ro.txt"), 5},
      {"erase a directory", erase("adir"), 5},
      {"erase a missing file", erase("missing.txt"), 2},
      {"erase with a missing directory on the way", erase("nodir/missing.txt"), 3},
      {"erase the empty name", erase(""), 2},
      {"rename a missing file", rename("missing.txt", "other.txt"), 2},
      {"rename into a missing directory", rename("plain.txt", "nodir/plain.txt"), 3},
      {"rename over a directory", rename("plain.txt", "adir"), 5},
      {"rename over a read-only file", rename("plain.txt", "ro.txt"), 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.error) << c.what;
    // Checked after each case, so that a refused call that kept a handle is reported under its own
    // description and not at the end.
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
  // None of the refusals changed anything.
  EXPECT_EQ(ReadFile("ro.txt"), "read-only content");
  // This file was the source of three refused renames and the target of two refused create-new
  // calls, so its content shows that none of them moved or truncated it.
  EXPECT_EQ(ReadFile("plain.txt"), "plain content");
  EXPECT_EQ(ModeBits("ro.txt"), 0444u);
  // The comparison is with the full listing, so a file left by a refused create, or a name lost to
  // a refused rename, shows up here.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"adir", "plain.txt", "ro.txt", "sub"}));
  EXPECT_TRUE(Listing("adir").empty());
  EXPECT_EQ(Listing("sub"), std::vector<std::string>{"inner.txt"});
}

// Root passes the kernel's permission checks on reading and writing, so under root the expected 5
// can come only from the layer looking at the mode bits. Mode 0555 shows that execute bits do not
// count as write bits, and 0200 that a write bit suffices without a read bit.
TEST_F(DosFiles, ReadOnlyMeansNoWriteBitAtAll) {
  // Any one write bit makes the file writable for the layer; only none at all is read-only.
  struct Case {
    mode_t mode;
    bool readOnly;
  } cases[] = {{0444, true},  {0400, true},  {0000, true}, {0555, true},
               {0644, false}, {0200, false}, {0664, false}};
  for (const Case& c : cases) {
    WriteFile("m.txt", "x");
    ASSERT_EQ(::chmod("m.txt", c.mode), 0);
    bool root = ::geteuid() == 0;
    std::uint16_t want = c.readOnly ? 5 : 0;
    // The writable modes need root: 0200, for example, gives an ordinary owner no right to read,
    // so the kernel would refuse a read-write open there. The read-only modes expect 5 whoever
    // runs the test.
    if (c.readOnly || root) {
      EXPECT_EQ(OpenAndClose(pc::FileOpen, "m.txt"), want) << std::oct << c.mode;
      EXPECT_EQ(OpenAndClose(pc::FileCreate, "m.txt"), want) << std::oct << c.mode;
      // Erase comes last because with a writable mode it removes the file that the two calls
      // before it need.
      EXPECT_EQ(pc::FileErase("m.txt"), want) << std::oct << c.mode;
    }
    // The file is still here after a refused or skipped erase. It is removed so that the next case
    // starts with a new file and does not have to write to one without a write bit.
    if (Exists("m.txt")) {
      ASSERT_EQ(::chmod("m.txt", 0644), 0);
      ASSERT_EQ(::unlink("m.txt"), 0);
    }
  }
}

// Covers what a created file allows and which mode it gets, then creates the same name a second
// time to show that the old content goes.
TEST_F(DosFiles, CreateMakesAnEmptyReadWriteFileWithNormalPermissions) {
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("new.txt", h), pc::kOk);
  std::size_t n = 0;
  ASSERT_EQ(pc::FileWrite(h, "abc", 3, n), pc::kOk);
  EXPECT_EQ(n, 3u);
  std::uint64_t size = 0, position = 0;
  EXPECT_EQ(pc::FileSize(h, size), pc::kOk);
  EXPECT_EQ(pc::FilePosition(h, position), pc::kOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(position, 3u);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("new.txt"), "abc");
  // The mode asked for is 0666 and the process's umask takes bits away: with a umask of 022 the
  // file ends up as 0644.
  EXPECT_EQ(ModeBits("new.txt"), 0666u & ~static_cast<unsigned>(CurrentUmask()));

  // Creating again truncates.
  ASSERT_EQ(pc::FileCreate("new.txt", h), pc::kOk);
  // The size is read through the new handle before it is closed, so the truncation is shown to
  // happen at the create and not at the close.
  ASSERT_EQ(pc::FileSize(h, size), pc::kOk);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("new.txt"), "");
}

// A seek sets where the next read starts, from the file's start, before or past its end; a read
// the hook shortens gives fewer bytes before the end, and the next one goes on from there.
TEST_F(DosFiles, SeekThenReadAndShortReads) {
  WriteFile("seek.txt", "0123456789");
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileOpenRead("seek.txt", h), pc::kOk);
  // One handle serves all the cases in this order, so the seeks go backwards as well as forwards.
  // The file has 10 bytes: from 8 a read of 4 gives the last two, from 10 or 25 it gives none and
  // still no error, and the seek back to 3 shows that having been past the end does no lasting
  // harm.
  struct Case {
    std::uint64_t at;
    std::string read;  // of 4 asked for
  } cases[] = {{6, "6789"}, {0, "0123"}, {8, "89"}, {10, ""}, {25, ""}, {3, "3456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    ASSERT_EQ(pc::FileSeek(h, c.at), pc::kOk);
    char buffer[4];
    std::size_t n = 0;
    ASSERT_EQ(pc::FileRead(h, buffer, 4, n), pc::kOk);
    EXPECT_EQ(std::string(buffer, n), c.read);
  }
  // The hook lowers the count and returns 0, so the read is shortened without an error. Starting
  // at 1, the first read gives bytes 1 to 3 and the second bytes 4 to 6: the position moves by
  // what was read, not by the 8 asked for.
  pc::SetFileFaultHook([](FileOp op, std::string_view, std::size_t& count) {
    if (op == FileOp::Read) count = 3;
    return std::uint16_t{0};
  });
  ASSERT_EQ(pc::FileSeek(h, 1), pc::kOk);
  char buffer[8];
  std::size_t n = 0;
  ASSERT_EQ(pc::FileRead(h, buffer, 8, n), pc::kOk);
  EXPECT_EQ(std::string(buffer, n), "123");
  ASSERT_EQ(pc::FileRead(h, buffer, 8, n), pc::kOk);
  EXPECT_EQ(std::string(buffer, n), "456");
  pc::SetFileFaultHook(nullptr);
  EXPECT_EQ(pc::FileSeek(pc::kNoFile, 0), pc::kInvalidHandle);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
}

// Puts content in the file first, so that the second create-new can be seen to leave it alone as
// well as to refuse.
TEST_F(DosFiles, CreateNewMakesTheFileOnlyWhenAbsent) {
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreateNew("fresh.txt", h), pc::kOk);
  std::size_t n = 0;
  ASSERT_EQ(pc::FileWrite(h, "xy", 2, n), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(pc::FileCreateNew("fresh.txt", h), pc::kFileExists);
  // Until the refused call, h still held the number of the handle closed above, so kNoFile here
  // was written by that call.
  EXPECT_EQ(h, pc::kNoFile);
  EXPECT_EQ(ReadFile("fresh.txt"), "xy");
}

// Opening a missing name must fail without leaving a file behind, and opening an existing one must
// keep its content and allow both reading and writing.
TEST_F(DosFiles, OpenIsReadWriteAndNeverCreates) {
  FileHandle h = pc::kNoFile;
  EXPECT_EQ(pc::FileOpen("new.txt", h), pc::kFileNotFound);
  EXPECT_FALSE(Exists("new.txt"));

  ASSERT_EQ(pc::FileOpen("plain.txt", h), pc::kOk);
  char buffer[5] = {};
  std::size_t got = 0;
  ASSERT_EQ(pc::FileRead(h, buffer, 5, got), pc::kOk);
  EXPECT_EQ(std::string(buffer, got), "plain");
  std::size_t written = 0;
  // Reading and writing share one position. The read of 5 leaves it at 5, so the dashes replace
  // bytes 5 to 9 of the 13 and the last three, "ent", stay.
  ASSERT_EQ(pc::FileWrite(h, "-----", 5, written), pc::kOk);  // writing works on an opened file
  EXPECT_EQ(written, 5u);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("plain.txt"), "plain-----ent");
}

// The steps share one handle, and each starts where the one before it stopped. Asking for 100 at
// position 4 gives the 6 bytes left and moves to 10; from there reads give 0 bytes, and the
// position stays put. A short count is how the end is seen, since the error number is 0
// throughout.
TEST_F(DosFiles, ReadAtTheEndGivesAShortCountAndNoError) {
  WriteFile("ten.bin", "0123456789");
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileOpen("ten.bin", h), pc::kOk);
  struct Step {
    std::size_t ask, got;
    const char* bytes;
    std::uint64_t positionAfter;
  } steps[] = {
      {4, 4, "0123", 4}, {0, 0, "", 4}, {100, 6, "456789", 10}, {1, 0, "", 10}, {118, 0, "", 10}};
  for (const Step& s : steps) {
    char buffer[128];
    // A starting value that none of the steps expects, so a read that gives no bytes must still
    // set the count to 0.
    std::size_t got = 99;
    EXPECT_EQ(pc::FileRead(h, buffer, s.ask, got), pc::kOk) << s.ask;
    EXPECT_EQ(got, s.got) << s.ask;
    EXPECT_EQ(std::string(buffer, got), s.bytes) << s.ask;
    std::uint64_t position = 0;
    EXPECT_EQ(pc::FilePosition(h, position), pc::kOk);
    EXPECT_EQ(position, s.positionAfter);
  }
  std::uint64_t size = 0;
  EXPECT_EQ(pc::FileSize(h, size), pc::kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
}

// An error does not mean that nothing was written. With 5 bytes free, a write of 8 puts 5 in the
// file, reports 5 and returns the error; the next write finds no room and reports 0. A caller has
// to look at the count as well as the error.
TEST_F(DosFiles, AFullDiskGivesAShortWriteWith101) {
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("out.bin", h), pc::kOk);
  pc::script::SetDiskFree(5);
  std::size_t written = 99;
  EXPECT_EQ(pc::FileWrite(h, "abcdefgh", 8, written), pc::kDiskWriteError);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(pc::FileWrite(h, "ijk", 3, written), pc::kDiskWriteError);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(pc::FileWrite(h, "", 0, written), pc::kOk);  // nothing asked, nothing missing
  EXPECT_EQ(written, 0u);
  std::uint64_t size = 0;
  EXPECT_EQ(pc::FileSize(h, size), pc::kOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("out.bin"), "abcde");
}

// The layer allows 20 files at a time. The same file is opened over and over, which shows that the
// limit counts handles, not different files, and that each open gets a number of its own.
TEST_F(DosFiles, TooManyOpenFilesIsFour) {
  std::vector<FileHandle> handles;
  for (int i = 0; i < 20; ++i) {
    FileHandle h = pc::kNoFile;
    ASSERT_EQ(pc::FileOpen("plain.txt", h), pc::kOk) << i;
    EXPECT_NE(h, pc::kNoFile);
    for (FileHandle other : handles) EXPECT_NE(h, other);
    handles.push_back(h);
  }
  EXPECT_EQ(pc::OpenFileCount(), 20);
  FileHandle h = pc::kNoFile;
  EXPECT_EQ(pc::FileOpen("plain.txt", h), pc::kTooManyOpenFiles);
  EXPECT_EQ(h, pc::kNoFile);
  // The limit has to be checked before the file system is touched, since a create that ran first
  // would leave more.txt behind, or truncate an existing file, and then report failure.
  EXPECT_EQ(pc::FileCreate("more.txt", h), pc::kTooManyOpenFiles);
  EXPECT_EQ(pc::FileCreateNew("more.txt", h), pc::kTooManyOpenFiles);
  EXPECT_FALSE(Exists("more.txt")) << "a refused create makes no file";

  // Frees a handle from the middle of the run and not the last one, to show that any released
  // place can be used again.
  ASSERT_EQ(pc::FileClose(handles[7]), pc::kOk);
  EXPECT_EQ(pc::OpenFileCount(), 19);
  ASSERT_EQ(pc::FileOpen("plain.txt", h), pc::kOk);
  EXPECT_EQ(pc::OpenFileCount(), 20);

  pc::CloseAllFiles();
  EXPECT_EQ(pc::OpenFileCount(), 0);
  char b;
  std::size_t got;
  // CloseAllFiles makes the numbers still held by callers invalid: h was open until then and is
  // now refused like any other closed handle.
  EXPECT_EQ(pc::FileRead(h, &b, 1, got), pc::kInvalidHandle);
}

// Gives bad numbers to the handle calls while one good handle is open, so that a bad number
// wrongly taken for the good one would be noticed.
TEST_F(DosFiles, BadHandlesAreSix) {
  FileHandle closed = pc::kNoFile;
  ASSERT_EQ(pc::FileOpen("plain.txt", closed), pc::kOk);
  ASSERT_EQ(pc::FileClose(closed), pc::kOk);
  FileHandle open = pc::kNoFile;
  ASSERT_EQ(pc::FileOpen("plain.txt", open), pc::kOk);  // some other handle is open
  // The values lie around the edges of the 20 places: kNoFile, a negative number, one just past
  // the limit, the open handle's number moved up by 20, one far outside, and one that was valid
  // before its close.
  for (FileHandle h : {pc::kNoFile, -1, 21, 20 + open, 1000, closed}) {
    // The number just closed may have been given out again for the second open. It is then a good
    // handle, and the calls below would succeed on it.
    if (h == open) continue;
    char buffer[4];
    std::size_t n = 77;
    std::uint64_t v = 77;
    EXPECT_EQ(pc::FileRead(h, buffer, 4, n), pc::kInvalidHandle) << h;
    // The count started at 77, so a refused call must set it to 0. A caller that uses the count
    // without looking at the error then handles no bytes.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(pc::FileWrite(h, "abcd", 4, n), pc::kInvalidHandle) << h;
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(pc::FileSize(h, v), pc::kInvalidHandle) << h;
    EXPECT_EQ(pc::FilePosition(h, v), pc::kInvalidHandle) << h;
    EXPECT_EQ(pc::FileClose(h), pc::kInvalidHandle) << h;
  }
  // Still one: none of the refused closes gave back the good handle.
  EXPECT_EQ(pc::OpenFileCount(), 1);
  EXPECT_EQ(pc::FileClose(open), pc::kOk);
  EXPECT_EQ(pc::FileClose(open), pc::kInvalidHandle) << "closing twice";
  EXPECT_EQ(ReadFile("plain.txt"), "plain content");
}

// ------------------------------------------------------------------ case

std::string ReadThrough(std::string_view name) {
  FileHandle h = pc::kNoFile;
  if (pc::FileOpen(name, h) != pc::kOk) return "<cannot open>";
  char buffer[256];
  std::size_t got = 0;
  pc::FileRead(h, buffer, sizeof buffer, got);
  pc::FileClose(h);
  return std::string(buffer, got);
}

TEST_F(DosFiles, LastComponentMatchesWithoutRegardToCase) {
  LINUX_FILE_SYSTEM_ONLY();
  ASSERT_EQ(::mkdir("RA", 0777), 0);
  WriteFile("RA/LASTCALL.BBS", "callers");
  WriteFile("Mixed.Cfg", "mixed");
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"RA/LASTCALL.BBS", "callers"},
      {"RA/lastcall.bbs", "callers"},
      {"RA/LastCall.Bbs", "callers"},
      {"mixed.cfg", "mixed"},
      {"MIXED.CFG", "mixed"},
      {"Mixed.Cfg", "mixed"},
      {"PLAIN.TXT", "plain content"},
      {"sub/INNER.txt", "inner"},
      {"ra/lastcall.bbs", "<cannot open>"},  // directories are matched exactly
      {"Ra/LASTCALL.BBS", "<cannot open>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.name), c.content) << c.name;
  FileHandle h;
  // The directory name does not match, so the error is about the path, not the file. ReadThrough's
  // marker cannot show that difference, hence the direct call.
  EXPECT_EQ(pc::FileOpen("ra/lastcall.bbs", h), pc::kPathNotFound);
}

TEST_F(DosFiles, OnlyAsciiLettersFoldInNames) {
  LINUX_FILE_SYSTEM_ONLY();
  // The hyphen ends the hex escape. A digit or a letter from a to f right after \x81 would be read
  // as part of the same escape.
  WriteFile("\x81-1.txt", "u-umlaut");  // code page 437 u with diaeresis; 0x9A is its capital
  WriteFile("a_b.txt", "underscore");
  FileHandle h;
  EXPECT_EQ(pc::FileOpen("\x9a-1.txt", h), pc::kFileNotFound);
  // The literal is in two pieces because b is a hex digit and would otherwise become part of the
  // escape. A comparison that merely ignored bit 0x20 would take this name for a_b.txt, as 0x5F
  // and 0x7F differ in just that bit.
  EXPECT_EQ(pc::FileOpen("a\x7f"
                         "b.txt",
                         h),
            pc::kFileNotFound);  // '_' ^ 0x20 is DEL
  EXPECT_EQ(ReadThrough("A_B.TXT"), "underscore");
  // The byte 0x81 is the same on both sides and the extension differs in ASCII case, so a name
  // with other bytes in it still has its letters folded.
  EXPECT_EQ(ReadThrough("\x81-1.TXT"), "u-umlaut");
}

TEST_F(DosFiles, TheExactNameWinsOverACaseVariant) {
  LINUX_FILE_SYSTEM_ONLY();
  WriteFile("Both.txt", "mixed");
  WriteFile("BOTH.TXT", "upper");
  WriteFile("both.txt", "lower");
  EXPECT_EQ(ReadThrough("Both.txt"), "mixed");
  EXPECT_EQ(ReadThrough("BOTH.TXT"), "upper");
  // Capitals come before small letters in byte order, so BOTH.TXT precedes Both.txt at the second
  // letter, and both precede both.txt.
  EXPECT_EQ(ReadThrough("both.txt"), "lower");
  // No exact match: the choice among the variants is fixed (the first in byte order).
  EXPECT_EQ(ReadThrough("bOTH.TXT"), "upper");

  FileHandle h;
  // Create and erase follow the same preference for the exact name, so of the three files just the
  // one named is truncated here, and just the one named below is removed.
  ASSERT_EQ(pc::FileCreate("both.txt", h), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("both.txt"), "");
  EXPECT_EQ(ReadFile("BOTH.TXT"), "upper");
  EXPECT_EQ(ReadFile("Both.txt"), "mixed");
  ASSERT_EQ(pc::FileErase("Both.txt"), pc::kOk);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOTH.TXT", "adir", "both.txt", "plain.txt",
                                                 "ro.txt", "sub"}));
}

// The file keeps the spelling it already has on disk: creating quorl.ans empties and refills
// QUORL.ANS and adds no second file beside it.
TEST_F(DosFiles, CreateTruncatesTheExistingCaseVariant) {
  LINUX_FILE_SYSTEM_ONLY();
  WriteFile("QUORL.ANS", "old report");
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("quorl.ans", h), pc::kOk);
  std::size_t n = 0;
  ASSERT_EQ(pc::FileWrite(h, "new", 3, n), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("QUORL.ANS"), "new");
  EXPECT_FALSE(Exists("quorl.ans"));
  EXPECT_EQ(pc::FileCreateNew("Quorl.Ans", h), pc::kFileExists);
}

TEST_F(DosFiles, EraseAndRenameMatchTheCaseVariant) {
  LINUX_FILE_SYSTEM_ONLY();
  WriteFile("LASTCALL.BBS", "x");
  ASSERT_EQ(pc::FileErase("lastcall.bbs"), pc::kOk);
  EXPECT_FALSE(Exists("LASTCALL.BBS"));

  WriteFile("QUORL.ANS", "old");
  WriteFile("new.tmp", "new");
  // Both names are matched without regard to case. The source is found as new.tmp, and the target
  // replaces QUORL.ANS under its existing spelling, so no second name in small letters appears.
  ASSERT_EQ(pc::FileRename("NEW.TMP", "quorl.ans"), pc::kOk);
  EXPECT_EQ(ReadFile("QUORL.ANS"), "new");
  EXPECT_FALSE(Exists("quorl.ans"));
  EXPECT_FALSE(Exists("new.tmp"));

  // A target that does not exist in any case is created under the name as given.
  ASSERT_EQ(pc::FileRename("QUORL.ANS", "sub/Moved.Ans"), pc::kOk);
  EXPECT_EQ(ReadFile("sub/Moved.Ans"), "new");
}

// ------------------------------------------------------------------ kept listings

// The names FileNamesBeside gives for a path, sorted.
std::vector<std::string> NamesBeside(std::string_view path) {
  std::vector<std::string> beside;
  pc::FileNamesBeside(
      path,
      [](std::string_view name, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(name);
      },
      &beside);
  std::sort(beside.begin(), beside.end());
  return beside;
}

// The answers of a run of operations on names in several cases, and the directory after: with
// listings kept, each directory is listed once and the layer's own creates, renames, links and
// erases keep the listing true, so the answers are those of a listing made each time.
std::vector<std::string> CaseMatchedOperations() {
  WriteFile("Caller.BBS", "callers");
  WriteFile("BOTH.TXT", "upper");
  WriteFile("Both.txt", "mixed");
  std::vector<std::string> answers;
  // Each answer is kept as text with its error number, so two whole runs can be compared as lists
  // and a difference can be read directly in the failure message.
  auto answer = [&](const std::string& what, std::uint16_t error) {
    answers.push_back(what + " " + std::to_string(error));
  };
  FileHandle h = pc::kNoFile;
  // Refused with 80, because Caller.BBS is already there. The calls after it follow one file: it
  // is made as New.Tmp, found under other spellings, renamed to Moved.Txt, given the second name
  // Second.Txt, and erased. Each step asks for a name that the step before it added or removed,
  // which a listing not kept up to date would get wrong.
  answer("create-new caller.bbs", OpenAndClose(pc::FileCreateNew, "caller.bbs"));
  answer("create-new New.Tmp", OpenAndClose(pc::FileCreateNew, "New.Tmp"));
  answer("open NEW.TMP", OpenAndClose(pc::FileOpen, "NEW.TMP"));
  answer("create-new new.tmp", OpenAndClose(pc::FileCreateNew, "new.tmp"));
  answer("rename new.TMP", pc::FileRename("new.TMP", "Moved.Txt"));
  answer("open-read moved.txt", OpenAndClose(pc::FileOpenRead, "moved.txt"));
  answer("open new.tmp", OpenAndClose(pc::FileOpen, "new.tmp"));
  answer("link MOVED.TXT", pc::FileLink("MOVED.TXT", "Second.Txt"));
  answer("read second.txt: " + ReadThrough("second.txt"), 0);
  answer("erase moved.TXT", pc::FileErase("moved.TXT"));
  // Succeeds because Moved.Txt was erased just before, and the new file takes the small-letter
  // spelling. A listing that still held the old name would answer 80.
  answer("create-new moved.txt", OpenAndClose(pc::FileCreateNew, "moved.txt"));
  // No file has exactly this name, so the first variant in byte order, BOTH.TXT, is emptied. The
  // erase that follows removes that same file, and the read after it then finds Both.txt and its
  // "mixed".
  answer("create BOTH.txt", OpenAndClose(pc::FileCreate, "BOTH.txt"));
  answer("erase both.TXT", pc::FileErase("both.TXT"));
  answer("read bOTH.TXT: " + ReadThrough("bOTH.TXT"), 0);
  String found;
  answer("found SECOND.TXT: " +
             std::string(pc::FileFoundName("SECOND.TXT", found) ? found.view() : "none"),
         0);
  found.clear();
  // The open is a statement of its own because it fills found. Inside the call to answer, the text
  // could be built from found before the open had run, as the order of evaluating arguments is not
  // fixed.
  std::uint16_t opened = pc::FileOpenRead("caller.bbs", h, found);
  if (opened == pc::kOk) pc::FileClose(h);
  answer("open-read caller.bbs as " + std::string(found.view()), opened);
  EXPECT_EQ(NamesBeside("x"), Listing()) << "the names beside are the directory's";
  for (const std::string& name : Listing()) answers.push_back("left " + name);
  return answers;
}

// Runs the same operations in two fresh directories, first without kept listings and then with
// them, and expects the same answers.
TEST_F(DosFiles, KeptListingsGiveTheAnswersOfListingEachTime) {
  LINUX_FILE_SYSTEM_ONLY();
  ASSERT_EQ(::mkdir("each", 0777), 0);
  ASSERT_EQ(::mkdir("kept", 0777), 0);
  ASSERT_EQ(::chdir("each"), 0);
  const std::vector<std::string> each = CaseMatchedOperations();
  ASSERT_EQ(::chdir("../kept"), 0);
  // Turned on after the first run, which must list the directory each time to serve as the
  // standard for the second.
  pc::KeepDirectoryListings();
  const std::vector<std::string> kept = CaseMatchedOperations();
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(kept, each);
  // Two runs that went wrong in the same way would still be equal, so two answers known beforehand
  // are looked for as well.
  EXPECT_NE(std::find(each.begin(), each.end(), "create-new caller.bbs 80"), each.end());
  EXPECT_NE(std::find(each.begin(), each.end(), "left moved.txt"), each.end());
}

// The answers of the rule for links for paths through directories (the running user's links
// among them, "." and "..", a case variant at the end), each path asked twice: a short run that
// keeps what it walked gives the answers of walking each time.
std::vector<std::string> WalkedAnswers() {
  std::filesystem::create_directories("a/b");
  WriteFile("a/b/Name.TXT", "name");
  std::filesystem::create_directory_symlink("a", "to-a");
  // A link's target is taken from the directory the link is in, so a/to-b leads to a/b. The path
  // "to-a/to-b/./Name.TXT" therefore passes through two links and ends at a/b/Name.TXT.
  std::filesystem::create_directory_symlink("b", "a/to-b");
  std::vector<std::string> answers;
  // The second round asks for the same paths again, which is when answers can come from
  // directories walked in the first.
  for (int round = 0; round < 2; ++round) {
    // Besides paths that reach the file, the list has a new name behind "..", a missing directory,
    // a path that ends in ".." and a doubled slash, so refusals and odd forms are compared too.
    for (const char* path : {"a/b/name.txt", "to-a/b/NAME.txt", "to-a/to-b/./Name.TXT",
                             "a/to-b/../b/new.txt", "a/b/x/y.txt", "to-a/to-b/..", "a//b/NAME.TXT"}) {
      String final;
      std::uint16_t checked = pc::CheckReplaceable(path, nullptr, &final);
      FileHandle h = pc::kNoFile;
      String found;
      std::uint16_t read = pc::FileOpenRead(path, h, found);
      if (read == pc::kOk) pc::FileClose(h);
      // One line holds both results for a path: the check's error and the final path, then the
      // open's error and the name it found.
      answers.push_back(std::string(path) + ": " + std::to_string(checked) + " " +
                        std::string(final.view()) + ", " + std::to_string(read) + " " +
                        std::string(found.view()));
    }
  }
  return answers;
}

TEST_F(DosFiles, WalkedDirectoriesGiveTheAnswersOfWalkingEachTime) {
  LINUX_FILE_SYSTEM_ONLY();
  ASSERT_EQ(::mkdir("each", 0777), 0);
  ASSERT_EQ(::mkdir("kept", 0777), 0);
  ASSERT_EQ(::chdir("each"), 0);
  const std::vector<std::string> each = WalkedAnswers();
  ASSERT_EQ(::chdir("../kept"), 0);
  pc::KeepDirectoryListings();
  const std::vector<std::string> kept = WalkedAnswers();
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(kept, each);
  // A known answer that shows how the two names differ. The checked path has its link resolved,
  // to-a becoming a, while the opened name keeps to-a as given; both have the last part in its
  // spelling on disk.
  EXPECT_NE(std::find(each.begin(), each.end(),
                      "to-a/b/NAME.txt: 0 a/b/Name.TXT, 0 to-a/b/Name.TXT"),
            each.end());
}

// A directory of more names than a listing keeps is listed each time, with the same answers.
TEST_F(DosFiles, ADirectoryTooLargeToKeepIsListedEachTime) {
  LINUX_FILE_SYSTEM_ONLY();
  pc::KeepDirectoryListings();
  const std::string stem(60, 'n');
  // The names are 65 to 67 bytes long, about 26,700 bytes for the 400, so the directory is large
  // both in entries and in bytes.
  for (int i = 0; i < 400; ++i) WriteFile(stem + std::to_string(i) + ".Txt", std::to_string(i));
  EXPECT_EQ(ReadThrough(stem + "399.TXT"), "399");
  WriteFile("Late.txt", "late");  // by another program: seen, as the directory is listed anew
  EXPECT_EQ(ReadThrough("LATE.TXT"), "late");
  EXPECT_EQ(OpenAndClose(pc::FileCreateNew, stem + "7.txt"), pc::kFileExists);
}

// A listing kept from before a hold stays only when no other run can have been at work since:
// a lock file left by a run that ended without letting go (killed midway, its temporary files
// left beside) makes the hold list the directory again, so that the next replacement sees them.
TEST_F(DosFiles, AHoldThatFindsALeftLockFileListsAgain) {
  LINUX_FILE_SYSTEM_ONLY();
  pc::KeepDirectoryListings();
  auto names = [] { return NamesBeside("x"); };
  // Called for its effect, not its result: it makes the layer list the directory, so that there is
  // an older listing for the hold to keep or drop.
  names();  // the listing kept
  // A run that holds the directory after this listing, and is killed there.
  WriteFile(".x.1.tmp", "left by a killed run");
  WriteFile(".quorl-lock", "");
  ASSERT_EQ(::chmod(".quorl-lock", 0600), 0);
  // The hold is on the directory that contains x, not on a file of that name. It succeeds although
  // the lock file is already there, since no running process holds that file.
  ASSERT_EQ(pc::DirectoryHold("x", 0), pc::kOk);
  EXPECT_EQ(names(), Listing()) << "listed again";
  pc::ReleaseDirectories();
  EXPECT_FALSE(Exists(".quorl-lock"));

  // Nothing found in the way: the listing made before the hold is the one kept.
  const std::vector<std::string> listed = names();
  // Written without the layer, so the kept listing does not learn of it. That makes the two
  // outcomes visible: the name is absent while the old listing stands and appears once the
  // directory is listed anew.
  WriteFile("other.txt", "made by another program meanwhile");
  ASSERT_EQ(pc::DirectoryHold("x", 0), pc::kOk);
  EXPECT_EQ(names(), listed);
  pc::ReleaseDirectories();
  // The listing is trusted just as long as the hold lasts. After the release another program may
  // change the directory, so the next question goes to the disk and finds other.txt.
  EXPECT_NE(names(), listed) << "let go: listed anew";
}

// ------------------------------------------------------------------ the fault hook

struct HookCall {
  FileOp op;
  std::string path;
  std::size_t count;
};
// The hook receives no context of its own, so what it records and what it should answer are kept
// in these variables, shared by the tests below.
std::vector<HookCall> hookCalls;
std::uint16_t hookAnswer = 0;
// Has an effect only while hookAnswer is not 0, so SetUp can leave it as it is and clear the
// answer alone.
FileOp hookFailOp = FileOp::Open;
// Minus one converted to an unsigned size is the largest value there is, which here means no
// limit.
std::size_t hookWriteLimit = static_cast<std::size_t>(-1);

// Records the call first, so the stored count is the one the layer asked for and not the lowered
// one. Lowering a write's count is separate from failing it: the hook can shorten a write and
// still return 0.
std::uint16_t RecordingHook(FileOp op, std::string_view path, std::size_t& count) {
  hookCalls.push_back({op, std::string(path), count});
  if (op == FileOp::Write && count > hookWriteLimit) count = hookWriteLimit;
  return op == hookFailOp ? hookAnswer : 0;
}

class DosFilesHook : public DosFiles {
 protected:
  void SetUp() override {
    DosFiles::SetUp();
    hookCalls.clear();
    hookAnswer = 0;
    hookWriteLimit = static_cast<std::size_t>(-1);
    // Installed last, after the files of the base fixture are made and the records of an earlier
    // test are cleared.
    pc::SetFileFaultHook(&RecordingHook);
  }
};

TEST_F(DosFilesHook, IsAskedBeforeEveryOperationWithThePathGiven) {
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("Made.txt", h), pc::kOk);
  std::size_t n;
  std::uint64_t v;
  char buffer[8];
  ASSERT_EQ(pc::FileWrite(h, "12345", 5, n), pc::kOk);
  ASSERT_EQ(pc::FileSize(h, v), pc::kOk);
  ASSERT_EQ(pc::FilePosition(h, v), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  ASSERT_EQ(pc::FileOpen("MADE.TXT", h), pc::kOk);
  ASSERT_EQ(pc::FileRead(h, buffer, 8, n), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  ASSERT_EQ(pc::FileCreateNew("other.txt", h), pc::kOk);
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  ASSERT_EQ(pc::FileRename("other.txt", "renamed.txt"), pc::kOk);
  ASSERT_EQ(pc::FileErase("made.txt"), pc::kOk);
  // The wanted calls in order. Operations on a handle report the name the file was opened by, so
  // after the second open they say MADE.TXT although the disk has Made.txt. A rename reports its
  // target. The count is the size asked for, 8 for the read even though the file has 5 bytes, and
  // 0 where there is none.
  struct Want {
    FileOp op;
    const char* path;
    std::size_t count;
  } want[] = {
      {FileOp::Create, "Made.txt", 0},     {FileOp::Write, "Made.txt", 5},
      {FileOp::Size, "Made.txt", 0},       {FileOp::Position, "Made.txt", 0},
      {FileOp::Close, "Made.txt", 0},      {FileOp::Open, "MADE.TXT", 0},
      {FileOp::Read, "MADE.TXT", 8},       {FileOp::Close, "MADE.TXT", 0},
      {FileOp::CreateNew, "other.txt", 0}, {FileOp::Close, "other.txt", 0},
      {FileOp::Rename, "renamed.txt", 0},  {FileOp::Erase, "made.txt", 0},
  };
  // Must stop the test on a difference, because the loop below uses the same index for both lists.
  ASSERT_EQ(hookCalls.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(hookCalls[i].op, want[i].op) << i;
    EXPECT_EQ(hookCalls[i].path, want[i].path) << i;
    EXPECT_EQ(hookCalls[i].count, want[i].count) << i;
  }
  // Handle operations on a bad handle are refused before the hook is asked.
  hookCalls.clear();
  // h was closed further up, after other.txt was made, so its number is no longer valid.
  EXPECT_EQ(pc::FileRead(h, buffer, 1, n), pc::kInvalidHandle);
  EXPECT_TRUE(hookCalls.empty());
}

// Each case makes one kind of operation fail with a chosen number and checks that the number comes
// back unchanged and that neither the files nor the position moved. The numbers vary, so an error
// replaced by a fixed one would be caught.
TEST_F(DosFilesHook, AFaultIsTheCallsErrorAndTheOperationIsNotDone) {
  struct Case {
    FileOp op;
    std::uint16_t error;
  } cases[] = {{FileOp::Create, 150}, {FileOp::CreateNew, 152}, {FileOp::Open, 2},
               {FileOp::Read, 100},   {FileOp::Write, 150},     {FileOp::Size, 6},
               {FileOp::Position, 6}, {FileOp::Close, 101},     {FileOp::Erase, 5},
               {FileOp::Rename, 150}, {FileOp::Link, 5},        {FileOp::Flush, 152},
               {FileOp::Lock, 5},     {FileOp::Access, 5}};
  for (const Case& c : cases) {
    // Puts the files back to the same state for each case, so that the checks for a missing new
    // name are not misled by an earlier one.
    WriteFile("target.txt", "before");
    ::unlink("fresh.txt");
    ::unlink("moved.txt");
    ::unlink("linked.txt");
    hookFailOp = c.op;
    // The handle the case works on is opened before the fault is switched on; otherwise the Open
    // case would already fail here.
    hookAnswer = 0;
    FileHandle h = pc::kNoFile;
    ASSERT_EQ(pc::FileOpen("target.txt", h), c.op == FileOp::Open ? 0 : 0);
    hookAnswer = c.error;
    std::size_t n = 0;
    std::uint64_t v = 0;
    char buffer[8];
    FileHandle other = pc::kNoFile;
    std::uint16_t got = 0;
    switch (c.op) {
      case FileOp::Create:
        got = pc::FileCreate("target.txt", other);
        break;
      case FileOp::CreateNew:
        got = pc::FileCreateNew("fresh.txt", other);
        EXPECT_FALSE(Exists("fresh.txt"));
        break;
      case FileOp::Open:
        got = pc::FileOpen("target.txt", other);
        break;
      case FileOp::Read:
        got = pc::FileRead(h, buffer, 6, n);
        EXPECT_EQ(n, 0u);
        break;
      case FileOp::Write:
        // As long as "before", so a write that went ahead would replace the whole content and fail
        // the last check.
        got = pc::FileWrite(h, "AFTER!", 6, n);
        EXPECT_EQ(n, 0u);
        break;
      case FileOp::Size:
        got = pc::FileSize(h, v);
        break;
      case FileOp::Position:
        got = pc::FilePosition(h, v);
        break;
      case FileOp::Close:
        got = pc::FileClose(h);
        // The handle is given back all the same, so nothing stays open.
        EXPECT_EQ(pc::OpenFileCount(), 0);
        // Marks the handle as gone, so that the checks below do not use or close it a second time.
        h = pc::kNoFile;
        break;
      case FileOp::Erase:
        got = pc::FileErase("target.txt");
        break;
      case FileOp::Rename:
        got = pc::FileRename("target.txt", "moved.txt");
        EXPECT_FALSE(Exists("moved.txt"));
        break;
      case FileOp::Link:
        got = pc::FileLink("target.txt", "linked.txt");
        EXPECT_FALSE(Exists("linked.txt"));
        break;
      case FileOp::Flush:
        got = pc::FileFlush(h);
        break;
      case FileOp::Lock: {
        got = pc::FileHold(h);
        HeldFile other("target.txt");  // free for another: no lock was taken
        break;
      }
      case FileOp::Access:
        got = pc::FileTakeAccess(h, "target.txt");
        break;
    }
    EXPECT_EQ(got, c.error) << static_cast<int>(c.op);
    EXPECT_EQ(other, pc::kNoFile) << static_cast<int>(c.op);
    // Switched off before the checks, as they ask for the position and close the handle, and two
    // of the cases make exactly those operations fail.
    hookAnswer = 0;
    if (h != pc::kNoFile) {
      std::uint64_t position = 99;
      EXPECT_EQ(pc::FilePosition(h, position), pc::kOk);
      EXPECT_EQ(position, 0u) << "no read or write happened";
      EXPECT_EQ(pc::FileClose(h), pc::kOk);
    }
    EXPECT_EQ(pc::OpenFileCount(), 0);
    EXPECT_EQ(ReadFile("target.txt"), "before") << static_cast<int>(c.op);
  }
}

// A limit below the 8 bytes asked for gives that many bytes and error 101, even when it is 0. A
// limit of 8 or 100 leaves the write whole, so the error depends on whether fewer bytes were
// written than asked for.
TEST_F(DosFilesHook, ALoweredWriteCountWritesThatManyAndGives101) {
  struct Case {
    std::size_t limit;
    std::uint16_t error;
    const char* content;
  } cases[] = {
      {0, 101, ""}, {3, 101, "abc"}, {7, 101, "abcdefg"}, {8, 0, "abcdefgh"}, {100, 0, "abcdefgh"}};
  for (const Case& c : cases) {
    FileHandle h = pc::kNoFile;
    // The create empties the file left by the case before, so the content read at the end comes
    // from this write alone.
    ASSERT_EQ(pc::FileCreate("short.bin", h), pc::kOk);
    hookWriteLimit = c.limit;
    std::size_t written = 99;
    EXPECT_EQ(pc::FileWrite(h, "abcdefgh", 8, written), c.error) << c.limit;
    EXPECT_EQ(written, std::string(c.content).size()) << c.limit;
    hookWriteLimit = static_cast<std::size_t>(-1);
    ASSERT_EQ(pc::FileClose(h), pc::kOk);
    EXPECT_EQ(ReadFile("short.bin"), c.content) << c.limit;
  }
}

TEST_F(DosFiles, ScriptedFaultsReachTheLayer) {
  // A write-protected disk and a drive that is not ready, as the scripted machine makes them.
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("disk.txt", h), pc::kOk);
  // The text "disk" is enough to pick out disk.txt, so a fault can be aimed with part of a name.
  // It is set after the create, and the error comes back with a count of 0.
  pc::script::FailFileOp(FileOp::Write, "disk", pc::kWriteProtected);
  std::size_t n = 0;
  EXPECT_EQ(pc::FileWrite(h, "abc", 3, n), pc::kWriteProtected);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(pc::FileWrite(h, "abc", 3, n), pc::kOk) << "a fault happens once";
  ASSERT_EQ(pc::FileClose(h), pc::kOk);
  // The last argument is the number of matching calls to let through first: the first open
  // succeeds, the second fails, and the third succeeds because the fault is used up.
  pc::script::FailFileOp(FileOp::Open, "disk", pc::kDriveNotReady, 1);
  EXPECT_EQ(OpenAndClose(pc::FileOpen, "disk.txt"), pc::kOk) << "skipped once";
  EXPECT_EQ(OpenAndClose(pc::FileOpen, "disk.txt"), pc::kDriveNotReady);
  EXPECT_EQ(OpenAndClose(pc::FileOpen, "disk.txt"), pc::kOk);
  EXPECT_EQ(ReadFile("disk.txt"), "abc");
}

// A null hook is a valid setting and means that the operations go ahead without being asked about.
TEST_F(DosFiles, WithoutAHookNothingFails) {
  pc::SetFileFaultHook(nullptr);
  FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileCreate("x.txt", h), pc::kOk);
  std::size_t n = 0;
  EXPECT_EQ(pc::FileWrite(h, "data", 4, n), pc::kOk);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
  EXPECT_EQ(ReadFile("x.txt"), "data");
}

TEST_F(DosFiles, ALargeRecordFileReadsWhole) {
  // Many reads of 118-byte records, the generator's pattern, with a short rest at the end.
  std::string content;
  // Makes 118,017 bytes. Since 7 is odd, the pattern runs through all 256 byte values, zero and
  // line ends among them, before it repeats, so a read that treated some byte as special would
  // show.
  for (int i = 0; i < 1000 * 118 + 17; ++i) content.push_back(static_cast<char>(i * 7));
  WriteFile("LASTCALL.BBS", content);
  FileHandle h = pc::kNoFile;
  // Opened by a case variant, as the file was written in capitals.
  ASSERT_EQ(pc::FileOpen("lastcall.bbs", h), pc::kOk);
  std::string back;
  for (;;) {
    char record[118];
    std::size_t got = 0;
    ASSERT_EQ(pc::FileRead(h, record, sizeof record, got), pc::kOk);
    back.append(record, got);
    // The first short read ends the loop. After 1000 full records it gives the remaining 17 bytes,
    // which were added to the result before this test, so the rest is not lost.
    if (got < sizeof record) {
      EXPECT_EQ(got, 17u);
      break;
    }
  }
  EXPECT_EQ(back, content);
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
}

}  // namespace

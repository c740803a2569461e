// The file layer's open for reading and the name found on disk: a file that is only read needs
// no write access, and a program can name a file as the file system holds it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/pc.h"
#include "platform/scripted.h"
#include "scratch_directory.h"

namespace {

using pc::FileHandle;

// Opens and looks up files in a scratch directory that holds a plain file, a read-only one, one
// with a mixed-case name and a subdirectory. FileOpenRead is checked for its error code, for the
// content that comes through the handle and for refusing writes, FileFoundName for the spelling it
// returns. Paths that fail matter as much as those that succeed, since their output arguments must
// still be set.
class ReadAccess : public ScratchTest {
 protected:
  // The base SetUp comes first because the files are made in its scratch directory, and the
  // content is written before the write permission is taken away.
  void SetUp() override {
    ScratchTest::SetUp();
    WriteFile("plain.txt", "plain content");
    WriteFile("ro.txt", "read-only content");
    MakeReadOnly("ro.txt");
    WriteFile("Mixed.Case", "mixed");
    ASSERT_EQ(::mkdir("adir", 0777), 0);
  }
};

TEST_F(ReadAccess, OpensWhatMayBeReadAndWritesNothingThrough) {
  struct Case {
    const char* path;
    std::uint16_t error;
    const char* content;  // read through the handle
  } cases[] = {
      {"plain.txt", pc::kOk, "plain content"},
      {"ro.txt", pc::kOk, "read-only content"},  // the read+write open refuses it with 5
      {"RO.TXT", pc::kOk, "read-only content"},  // matched as every call matches
      {"mixed.case", pc::kOk, "mixed"},
      {"adir", pc::kAccessDenied, nullptr},
      {"missing.txt", pc::kFileNotFound, nullptr},
      {"nodir/missing.txt", pc::kPathNotFound, nullptr},
      {"", pc::kFileNotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts with a value that is not kNoFile, so a refused open has to overwrite it and cannot
    // leave the caller with a stale handle.
    FileHandle handle = 12345;
    ASSERT_EQ(pc::FileOpenRead(c.path, handle), c.error);
    if (c.error != pc::kOk) {
      EXPECT_EQ(handle, pc::kNoFile);
      continue;
    }
    char buffer[64];
    std::size_t got = 0;
    EXPECT_EQ(pc::FileRead(handle, buffer, sizeof buffer, got), pc::kOk);
    EXPECT_EQ(std::string(buffer, got), c.content);
    std::size_t written = 0;
    // The handle permits reading only, even for plain.txt, which the user may write; the count
    // must be set to 0 along with the error.
    EXPECT_NE(pc::FileWrite(handle, "x", 1, written), pc::kOk);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(pc::FileClose(handle), pc::kOk);
  }
  FileHandle refused = pc::kNoFile;
  // The read and write open still refuses the same file, which shows that the permission really
  // was taken away and that the reads above did not need it.
  EXPECT_EQ(pc::FileOpen("ro.txt", refused), pc::kAccessDenied);
  EXPECT_EQ(ReadFile("ro.txt"), "read-only content");
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

// The injected fault matches by a part of the name and is used up by one open, so the second
// attempt succeeds.
TEST_F(ReadAccess, AFailedOpenComesFromTheFaultHookToo) {
  pc::script::FailFileOp(pc::FileOp::Open, "plain", pc::kAccessDenied);
  FileHandle handle = pc::kNoFile;
  EXPECT_EQ(pc::FileOpenRead("plain.txt", handle), pc::kAccessDenied);
  EXPECT_EQ(pc::FileOpenRead("plain.txt", handle), pc::kOk);
  EXPECT_EQ(pc::FileClose(handle), pc::kOk);
}

TEST_F(ReadAccess, TheNameFoundOnDisk) {
  struct Case {
    const char* path;
    bool found;
    const char* name;
  } cases[] = {
      {"mixed.case", true, "Mixed.Case"},
      {"Mixed.Case", true, "Mixed.Case"},
      {"./MIXED.CASE", true, "./Mixed.Case"},
      {"PLAIN.TXT", true, "plain.txt"},
      {"missing.txt", false, "missing.txt"},  // as looked for
      {"nodir/Plain.txt", false, "nodir/Plain.txt"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // Starts with old text because a failed lookup must replace it too, with the path as it was
    // asked for. On success the last part takes the spelling on disk and a leading "./" is kept.
    String found("old");
    EXPECT_EQ(pc::FileFoundName(c.path, found), c.found) << c.path;
    EXPECT_EQ(std::string(found.view()), c.name) << c.path;
  }
}

}  // namespace

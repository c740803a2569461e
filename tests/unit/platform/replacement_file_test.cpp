// Safe replacement of a file: the new content appears whole on commit, and every failure or
// early end of the program leaves the old content and no temporary file.
#include "common/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scripted.h"
#include "scratch_directory.h"

namespace {

using pc::FileOp;

// Exercises the life of a replacement: begin creates a temporary file beside the target, writes go
// to it, and commit closes it and renames it over the target, while abandon deletes it. Each test
// compares the directory listing, the target's content and the count of open handles, so a
// leftover file or handle shows at once. Active replacements share a limit of four, and ending the
// program through the run-time abandons those still active.
class Replacement : public ScratchTest {};

// Passes the text on with its length and hands back the error code unchanged, so tests can compare
// it with pc::kOk or a particular failure.
std::uint16_t WriteText(ReplacementFile& file, std::string_view text) {
  return WriteReplacement(file, text.data(), text.size());
}

TEST_F(Replacement, CommitReplacesTheContent) {
  // The old content is longer than the new, so writing over it in place would leave a tail of "o"
  // behind.
  WriteFile("QUORL.CFG", std::string(500, 'o'));
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "QUORL.CFG"), pc::kOk);
  EXPECT_TRUE(file.active);
  EXPECT_NE(file.handle, pc::kNoFile);
  EXPECT_EQ(file.target.view(), "QUORL.CFG");
  ASSERT_EQ(WriteText(file, "new "), pc::kOk);
  // Nothing shows under the target's name until the commit.
  EXPECT_EQ(ReadFile("QUORL.CFG"), std::string(500, 'o'));
  EXPECT_EQ(Listing().size(), 2u) << "the temporary file sits beside the target";
  ASSERT_EQ(WriteText(file, "content"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_FALSE(file.active);
  EXPECT_EQ(ReadFile("QUORL.CFG"), "new content");
  EXPECT_EQ(Listing(), std::vector<std::string>{"QUORL.CFG"});
  EXPECT_EQ(pc::OpenFileCount(), 0);
  // The result has the permissions of an ordinarily created file under the current umask, not
  // tighter ones kept from the temporary file.
  EXPECT_EQ(ModeBits("QUORL.CFG"), 0666u & ~static_cast<unsigned>(CurrentUmask()));
}

TEST_F(Replacement, CommitCreatesAMissingTarget) {
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "REPORT.ANS"), pc::kOk);
  ASSERT_EQ(WriteText(file, "report"), pc::kOk);
  EXPECT_FALSE(Exists("REPORT.ANS"));
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("REPORT.ANS"), "report");
  EXPECT_EQ(Listing(), std::vector<std::string>{"REPORT.ANS"});
}

// Committing without a single write is valid and means an empty file, not that the target is left
// alone.
TEST_F(Replacement, AnEmptyReplacementEmptiesTheTarget) {
  WriteFile("EMPTY.TXT", "something");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "EMPTY.TXT"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("EMPTY.TXT"), "");
}

// The commit goes to the file found on disk and keeps its spelling. Renaming to the name as given
// would leave a second file, quorl.ans, where the file system distinguishes case.
TEST_F(Replacement, TheTargetIsMatchedWithoutRegardToCase) {
  WriteFile("QUORL.ANS", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "quorl.ans"), pc::kOk);
  ASSERT_EQ(WriteText(file, "new"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(Listing(), std::vector<std::string>{"QUORL.ANS"});
  EXPECT_EQ(ReadFile("QUORL.ANS"), "new");
}

// A rename cannot cross file systems, so the temporary file has to be in the target's own
// directory and not in the current one.
TEST_F(Replacement, TheTemporaryFileIsInTheTargetsDirectory) {
  ASSERT_EQ(::mkdir("txt", 0777), 0);
  WriteFile("txt/LC.ANS", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "txt/LC.ANS"), pc::kOk);
  EXPECT_EQ(Listing(), std::vector<std::string>{"txt"});
  std::vector<std::string> inside = Listing("txt");
  ASSERT_EQ(inside.size(), 2u);
  std::string temporary(file.temporary.view());
  EXPECT_EQ(temporary.rfind("txt/", 0), 0u) << temporary;
  EXPECT_NE(temporary.find("LC.ANS"), std::string::npos) << "named after its target";
  EXPECT_TRUE(Exists(temporary));
  ASSERT_EQ(WriteText(file, "new"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(Listing("txt"), std::vector<std::string>{"LC.ANS"});
  EXPECT_EQ(ReadFile("txt/LC.ANS"), "new");

  // By an absolute name too.
  std::string absolute = scratch.path() + "/txt/LC.ANS";
  // The same object can be used again after a commit, without any reset in between.
  ASSERT_EQ(BeginReplacement(file, absolute), pc::kOk);
  ASSERT_EQ(WriteText(file, "third"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("txt/LC.ANS"), "third");
  EXPECT_EQ(Listing("txt"), std::vector<std::string>{"LC.ANS"});
}

// The errors come from begin, before anything is created. A read-only target has to be refused
// explicitly, because a rename over it needs write permission only on the directory and would
// succeed.
TEST_F(Replacement, RefusalsWriteNothing) {
  WriteFile("RO.CFG", "read-only");
  MakeReadOnly("RO.CFG");
  ASSERT_EQ(::mkdir("ADIR", 0777), 0);
  struct Case {
    const char* target;
    std::uint16_t error;
  } cases[] = {{"RO.CFG", 5}, {"ro.cfg", 5}, {"ADIR", 5}, {"adir", 5}, {"nodir/X.CFG", 3}, {"", 2}};
  for (const Case& c : cases) {
    ReplacementFile file;
    EXPECT_EQ(BeginReplacement(file, c.target), c.error) << c.target;
    EXPECT_FALSE(file.active) << c.target;
    EXPECT_EQ(file.handle, pc::kNoFile) << c.target;
    // After a refused begin the object stays inactive, so later writes and commits report
    // kFileNotOpen and a caller that missed the first error still changes nothing.
    EXPECT_EQ(WriteText(file, "x"), pc::kFileNotOpen) << c.target;
    EXPECT_EQ(CommitReplacement(file), pc::kFileNotOpen) << c.target;
    AbandonReplacement(file);  // harmless
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"ADIR", "RO.CFG"}));
  EXPECT_TRUE(Listing("ADIR").empty());
  EXPECT_EQ(ReadFile("RO.CFG"), "read-only");
  EXPECT_EQ(ModeBits("RO.CFG"), 0444u);
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

// Every way a replacement can fail before it is complete: the old content stays, the
// temporary file goes, no handle stays open.
TEST_F(Replacement, FailuresLeaveTheOldTargetAndNoTemporaryFile) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::uint16_t beginError, writeError, commitError;
    bool commit;  // false: abandon
  } cases[] = {
      {"abandoned", [] {}, 0, 0, 0, false},
      {"write fault", [] { pc::script::FailFileOp(FileOp::Write, "OUT.ANS", 150); }, 0, 150, 0,
       false},
      {"full disk", [] { pc::script::SetDiskFree(3); }, 0, 101, 0, false},
      {"second write fails", [] { pc::script::FailFileOp(FileOp::Write, "OUT", 101, 1); }, 0, 101,
       0, false},
      {"close fault", [] { pc::script::FailFileOp(FileOp::Close, "OUT.ANS", 101); }, 0, 0, 101,
       true},
      {"rename fault", [] { pc::script::FailFileOp(FileOp::Rename, "OUT.ANS", 5); }, 0, 0, 5, true},
      {"create fault", [] { pc::script::FailFileOp(FileOp::CreateNew, "OUT.ANS", 150); }, 150, 0, 0,
       false},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    WriteFile("OUT.ANS", "old content");
    c.arrange();
    ReplacementFile file;
    std::uint16_t begin = BeginReplacement(file, "OUT.ANS");
    EXPECT_EQ(begin, c.beginError) << c.what;
    if (begin == pc::kOk) {
      std::uint16_t write = WriteText(file, "new ");
      // The second write is tried only after a good first one, so the first error is the one
      // compared.
      if (write == pc::kOk) write = WriteText(file, "content");
      EXPECT_EQ(write, c.writeError) << c.what;
      if (c.commit) {
        // A failed commit cleans up by itself: no abandon follows it here, yet the object must be
        // inactive and the temporary file gone.
        EXPECT_EQ(CommitReplacement(file), c.commitError) << c.what;
      } else {
        AbandonReplacement(file);
      }
      EXPECT_FALSE(file.active) << c.what;
    }
    EXPECT_EQ(ReadFile("OUT.ANS"), "old content") << c.what;
    EXPECT_EQ(Listing(), std::vector<std::string>{"OUT.ANS"}) << c.what;
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
}

// The program ends through the run-time while a replacement is under way.
TEST_F(Replacement, EndingThroughTheRunTimeAbandonsEveryActiveReplacement) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int exitCode;
  } cases[] = {
      {"Halt", [] { pc::Halt(3); }, 3},
      {"RunError", [] { pc::RunError(101, "0000:0001"); }, 101},
      {"break at a console write",
       [] {
         pc::RaiseBreak();
         pc::ConsoleWrite("x");
       },
       255},
      {"break at a key read",
       [] {
         pc::script::PushBreak();
         pc::script::PushKey('a');
         pc::ReadKeyByte();
       },
       255},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    WriteFile("A.ANS", "old a");
    WriteFile("B.ASC", "old b");
    // Declared outside the run so they are still alive when the checks below are made; the cleanup
    // has to come from the program's end and not from these objects going out of scope.
    ReplacementFile a, b, done;
    int code = pc::script::Run([&] {
      ASSERT_EQ(BeginReplacement(done, "DONE.TXT"), pc::kOk);
      ASSERT_EQ(WriteText(done, "done"), pc::kOk);
      ASSERT_EQ(CommitReplacement(done), pc::kOk);
      ASSERT_EQ(BeginReplacement(a, "A.ANS"), pc::kOk);
      ASSERT_EQ(BeginReplacement(b, "B.ASC"), pc::kOk);
      ASSERT_EQ(WriteText(a, "new a"), pc::kOk);
      ASSERT_EQ(WriteText(b, "new b"), pc::kOk);
      // Three targets and two temporary files: the committed replacement has none left, and the
      // program's end must not undo it.
      EXPECT_EQ(Listing().size(), 5u);
      c.end();
    });
    EXPECT_EQ(code, c.exitCode) << c.what;
    EXPECT_EQ(ReadFile("A.ANS"), "old a") << c.what;
    EXPECT_EQ(ReadFile("B.ASC"), "old b") << c.what;
    EXPECT_EQ(ReadFile("DONE.TXT"), "done") << c.what;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"A.ANS", "B.ASC", "DONE.TXT"})) << c.what;
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
    ::unlink("DONE.TXT");
  }
}

TEST_F(Replacement, ATemporaryNameInUseIsPassedOver) {
  WriteFile("T.CFG", "old");
  // Each call makes one creation fail, so two names in a row are reported as taken and begin has
  // to go on to a third.
  pc::script::FailFileOp(FileOp::CreateNew, "T.CFG", pc::kFileExists);
  pc::script::FailFileOp(FileOp::CreateNew, "T.CFG", pc::kFileExists);
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "T.CFG"), pc::kOk);
  ASSERT_EQ(WriteText(file, "new"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("T.CFG"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"T.CFG"});

  // A real file already holding the next temporary names, held by a run still at work, is
  // neither touched nor used.
  ASSERT_EQ(BeginReplacement(file, "T.CFG"), pc::kOk);
  std::string taken(file.temporary.view());
  AbandonReplacement(file);
  std::vector<HeldFile> living;
  for (int i = 0; i < 5; ++i) {
    // The names that come next differ only in their number; occupy a few of them.
    std::string name = taken;
    std::size_t dot = name.rfind(".tmp");
    std::size_t start = name.rfind('.', dot - 1) + 1;
    // The number stands between the last two dots. If it was 7, the five passes put 8 to 12 in its
    // place, working each time from a fresh copy of the name; stoul stops at the dot before "tmp".
    name.replace(start, dot - start, std::to_string(std::stoul(taken.substr(start)) + 1 + i));
    WriteFile(name, "keep");
    // The holders stay in the vector until the test ends, so the files count as in use throughout
    // the next replacement.
    living.emplace_back(name);
  }
  ASSERT_EQ(BeginReplacement(file, "T.CFG"), pc::kOk);
  ASSERT_EQ(WriteText(file, "newer"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("T.CFG"), "newer");
  std::vector<std::string> names = Listing();
  // The target and the five held files: the new temporary file found a free name and was renamed
  // away.
  EXPECT_EQ(names.size(), 6u);
  for (const std::string& n : names) {
    if (n != "T.CFG") {
      EXPECT_EQ(ReadFile(n), "keep") << n;
    }
  }
}

// Beginning on an active object deletes its first temporary file, so the listing holds the target
// and one temporary file, and "first" never reaches the target.
TEST_F(Replacement, BeginningAgainAbandonsTheFirst) {
  WriteFile("X.TXT", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "X.TXT"), pc::kOk);
  ASSERT_EQ(WriteText(file, "first"), pc::kOk);
  ASSERT_EQ(BeginReplacement(file, "X.TXT"), pc::kOk);
  ASSERT_EQ(WriteText(file, "second"), pc::kOk);
  EXPECT_EQ(Listing().size(), 2u);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("X.TXT"), "second");
  EXPECT_EQ(Listing(), std::vector<std::string>{"X.TXT"});
}

TEST_F(Replacement, AtMostFourAtOnce) {
  ReplacementFile files[5];
  const char* names[] = {"1.TXT", "2.TXT", "3.TXT", "4.TXT", "5.TXT"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(BeginReplacement(files[i], names[i]), pc::kOk) << i;
  // The fifth is refused without creating anything: the four files listed are the temporary ones,
  // as none of the targets exists yet.
  EXPECT_EQ(BeginReplacement(files[4], names[4]), pc::kTooManyOpenFiles);
  EXPECT_EQ(Listing().size(), 4u);
  // A commit gives its place back, so the fifth can begin now. Nothing was written to the first,
  // so 1.TXT is created empty and is the only file left at the end.
  CommitReplacement(files[0]);
  ASSERT_EQ(BeginReplacement(files[4], names[4]), pc::kOk);
  for (int i = 1; i < 5; ++i) AbandonReplacement(files[i]);
  EXPECT_EQ(Listing(), std::vector<std::string>{"1.TXT"});
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

TEST_F(Replacement, ALongTargetNameStillGetsATemporaryName) {
  // With 220 characters taken, whatever is added for the temporary name has to fit in the 35 that
  // remain up to 255, the usual limit for a file name.
  std::string name(220, 'N');
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, name), pc::kOk);
  EXPECT_LE(file.temporary.size(), 255u);
  ASSERT_EQ(WriteText(file, "long"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile(name), "long");
  EXPECT_EQ(Listing(), std::vector<std::string>{name});
}

}  // namespace

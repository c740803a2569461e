// Safe replacement of a file: the new content appears whole on commit, and every failure or
// early end of the program leaves the old content and no temporary file. Links, owners, killed
// and concurrent runs and the order of the flushes, on real files.
#include "common/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scratch_directory.h"
#include "platform/scripted.h"

namespace {

using pc::FileOp;

// The lock file of a directory while a replacement is under way there.
const std::string kLockFile = ".quorl-lock";

class Replacement : public ScratchTest {};

std::uint16_t WriteText(ReplacementFile& file, std::string_view text) {
  return WriteReplacement(file, text.data(), text.size());
}

TEST_F(Replacement, CommitReplacesTheContent) {
  WriteFile("QUORL.CFG", std::string(500, 'o'));
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "QUORL.CFG"), pc::kOk);
  EXPECT_TRUE(file.active);
  EXPECT_NE(file.handle, pc::kNoFile);
  EXPECT_EQ(file.target.view(), "QUORL.CFG");
  ASSERT_EQ(WriteText(file, "new "), pc::kOk);
  // Nothing shows under the target's name until the commit.
  EXPECT_EQ(ReadFile("QUORL.CFG"), std::string(500, 'o'));
  std::vector<std::string> during = Listing();
  EXPECT_EQ(during.size(), 3u) << "the temporary file sits beside the target";
  EXPECT_NE(std::find(during.begin(), during.end(), kLockFile), during.end())
      << "the directory's lock is there while the replacement is";
  ASSERT_EQ(WriteText(file, "content"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_FALSE(file.active);
  EXPECT_EQ(ReadFile("QUORL.CFG"), "new content");
  EXPECT_EQ(Listing(), std::vector<std::string>{"QUORL.CFG"});
  EXPECT_EQ(pc::OpenFileCount(), 0);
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

TEST_F(Replacement, AnEmptyReplacementEmptiesTheTarget) {
  WriteFile("EMPTY.TXT", "something");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "EMPTY.TXT"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("EMPTY.TXT"), "");
}

TEST_F(Replacement, TheTargetIsMatchedWithoutRegardToCase) {
  WriteFile("QUORL.ANS", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "quorl.ans"), pc::kOk);
  ASSERT_EQ(WriteText(file, "new"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(Listing(), std::vector<std::string>{"QUORL.ANS"});
  EXPECT_EQ(ReadFile("QUORL.ANS"), "new");
}

TEST_F(Replacement, TheTemporaryFileIsInTheTargetsDirectory) {
  ASSERT_EQ(::mkdir("txt", 0777), 0);
  WriteFile("txt/LC.ANS", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "txt/LC.ANS"), pc::kOk);
  EXPECT_EQ(Listing(), std::vector<std::string>{"txt"});
  std::vector<std::string> inside = Listing("txt");
  ASSERT_EQ(inside.size(), 3u) << "the target, its temporary and the directory's lock";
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
  ASSERT_EQ(BeginReplacement(file, absolute), pc::kOk);
  ASSERT_EQ(WriteText(file, "third"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("txt/LC.ANS"), "third");
  EXPECT_EQ(Listing("txt"), std::vector<std::string>{"LC.ANS"});
}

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
      if (write == pc::kOk) write = WriteText(file, "content");
      EXPECT_EQ(write, c.writeError) << c.what;
      if (c.commit) {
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
      {"RunError", [] { pc::RunError(101, "0000:0001", "F"); }, 101},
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
    ReplacementFile a, b, done;
    int code = pc::script::Run([&] {
      ASSERT_EQ(BeginReplacement(done, "DONE.TXT"), pc::kOk);
      ASSERT_EQ(WriteText(done, "done"), pc::kOk);
      ASSERT_EQ(CommitReplacement(done), pc::kOk);
      ASSERT_EQ(BeginReplacement(a, "A.ANS"), pc::kOk);
      ASSERT_EQ(BeginReplacement(b, "B.ASC"), pc::kOk);
      ASSERT_EQ(WriteText(a, "new a"), pc::kOk);
      ASSERT_EQ(WriteText(b, "new b"), pc::kOk);
      EXPECT_EQ(Listing().size(), 6u) << "the files, two temporaries and the lock";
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
    name.replace(start, dot - start, std::to_string(std::stoul(taken.substr(start)) + 1 + i));
    WriteFile(name, "keep");
    living.emplace_back(name);
  }
  ASSERT_EQ(BeginReplacement(file, "T.CFG"), pc::kOk);
  ASSERT_EQ(WriteText(file, "newer"), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("T.CFG"), "newer");
  std::vector<std::string> names = Listing();
  EXPECT_EQ(names.size(), 6u);
  for (const std::string& n : names) {
    if (n != "T.CFG") {
      EXPECT_EQ(ReadFile(n), "keep") << n;
    }
  }
}

TEST_F(Replacement, BeginningAgainAbandonsTheFirst) {
  WriteFile("X.TXT", "old");
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "X.TXT"), pc::kOk);
  ASSERT_EQ(WriteText(file, "first"), pc::kOk);
  ASSERT_EQ(BeginReplacement(file, "X.TXT"), pc::kOk);
  ASSERT_EQ(WriteText(file, "second"), pc::kOk);
  EXPECT_EQ(Listing().size(), 3u) << "one temporary beside the target and the lock";
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("X.TXT"), "second");
  EXPECT_EQ(Listing(), std::vector<std::string>{"X.TXT"});
}

TEST_F(Replacement, AtMostFourAtOnce) {
  ReplacementFile files[5];
  const char* names[] = {"1.TXT", "2.TXT", "3.TXT", "4.TXT", "5.TXT"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(BeginReplacement(files[i], names[i]), pc::kOk) << i;
  EXPECT_EQ(BeginReplacement(files[4], names[4]), pc::kTooManyOpenFiles);
  EXPECT_EQ(Listing().size(), 5u) << "four temporaries and the lock";
  CommitReplacement(files[0]);
  ASSERT_EQ(BeginReplacement(files[4], names[4]), pc::kOk);
  for (int i = 1; i < 5; ++i) AbandonReplacement(files[i]);
  EXPECT_EQ(Listing(), std::vector<std::string>{"1.TXT"});
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

// A run whose machine was reset under it (a test that ended midway) left its replacements
// active; a fresh machine starts with none, so that every slot is free again.
TEST_F(Replacement, AFreshMachineStartsWithNoActiveReplacement) {
  ReplacementFile left[4];
  const char* names[] = {"1.TXT", "2.TXT", "3.TXT", "4.TXT"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(BeginReplacement(left[i], names[i]), pc::kOk) << i;
  pc::CloseAllFiles();
  pc::script::Reset();
  ReplacementFile files[4];
  for (int i = 0; i < 4; ++i) EXPECT_EQ(BeginReplacement(files[i], names[i]), pc::kOk) << i;
  for (ReplacementFile& file : files) AbandonReplacement(file);
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

TEST_F(Replacement, ALongTargetNameStillGetsATemporaryName) {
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

namespace {

// Symbolic links, owners and groups, and a child process killed midway are tested where they
// are the file system's and the system's own (Linux). On Windows the links a user may make
// need privileges, and a killed run is tested end to end under wine.
#ifndef _WIN32
bool IsLinkTo(const std::string& link, const std::string& target) {
  char buffer[4096];
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target;
}

void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

#endif

std::uint16_t ReplaceWith(std::string_view target, std::string_view text) {
  ReplacementFile file;
  if (std::uint16_t error = BeginReplacement(file, target)) return error;
  if (std::uint16_t error = WriteText(file, text)) return error;
  return CommitReplacement(file);
}

#ifndef _WIN32
// The exit status of a child that replaces `target` as user and group `id`; 90 when it could not
// become that user.
int ReplaceAsUser(unsigned id, std::string_view target, std::string_view text) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(90);
    ::_exit(ReplaceWith(target, text));
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A report or QUORL.CFG linked in from elsewhere: the link stays, the file it names changes,
// and the temporary file was made beside that file (no directory keeps anything else).
TEST_F(Replacement, ALinkStaysAndTheFileItNamesIsReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& root)> arrange;
    const char* target;
    const char* replaced;
    std::vector<std::pair<std::string, std::string>> links;  // each still a link, unchanged
  } cases[] = {
      {.what = "relative link",
       .arrange = [](const std::string&) { Link("../bbs/Q.ANS", "out/Q.ANS"); },
       .target = "out/Q.ANS",
       .replaced = "bbs/Q.ANS",
       .links = {{"out/Q.ANS", "../bbs/Q.ANS"}}},
      {.what = "absolute link",
       .arrange = [](const std::string& root) { Link(root + "/bbs/Q.ANS", "out/Q.ANS"); },
       .target = "out/Q.ANS",
       .replaced = "bbs/Q.ANS",
       .links = {}},
      {.what = "link found by a case variant",
       .arrange = [](const std::string&) { Link("../bbs/Q.ANS", "out/Q.ANS"); },
       .target = "out/q.ans",
       .replaced = "bbs/Q.ANS",
       .links = {{"out/Q.ANS", "../bbs/Q.ANS"}}},
      {.what = "dangling link: its target is made",
       .arrange = [](const std::string&) { Link("../bbs/NEW.ANS", "out/Q.ANS"); },
       .target = "out/Q.ANS",
       .replaced = "bbs/NEW.ANS",
       .links = {{"out/Q.ANS", "../bbs/NEW.ANS"}}},
      {.what = "chain of links",
       .arrange =
           [](const std::string&) {
             ASSERT_EQ(::mkdir("mid", 0777), 0);
             Link("../bbs/Q.ANS", "mid/Q.ANS");
             Link("../mid/Q.ANS", "out/Q.ANS");
           },
       .target = "out/Q.ANS",
       .replaced = "bbs/Q.ANS",
       .links = {{"out/Q.ANS", "../mid/Q.ANS"}, {"mid/Q.ANS", "../bbs/Q.ANS"}}},
      {.what = "link by a bare name in the current directory",
       .arrange = [](const std::string&) { Link("bbs/Q.ANS", "Q.ANS"); },
       .target = "Q.ANS",
       .replaced = "bbs/Q.ANS",
       .links = {{"Q.ANS", "bbs/Q.ANS"}}},
  };
  for (const Case& c : cases) {
    ScratchDirectory fresh;
    pc::script::Reset();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    ASSERT_EQ(::mkdir("bbs", 0777), 0);
    WriteFile("bbs/Q.ANS", "old");
    c.arrange(fresh.path());
    ASSERT_EQ(ReplaceWith(c.target, "new"), pc::kOk) << c.what;
    EXPECT_EQ(ReadFile(c.replaced), "new") << c.what;
    for (const auto& [link, to] : c.links)
      EXPECT_TRUE(IsLinkTo(link, to)) << c.what << ": " << link;
    for (const std::string& n : Listing("out")) EXPECT_EQ(n, "Q.ANS") << c.what;
    for (const std::string& n : Listing("bbs")) {
      EXPECT_TRUE(n == "Q.ANS" || n == "NEW.ANS") << c.what << ": " << n;
    }
    if (std::string(c.replaced) != "bbs/Q.ANS") {
      EXPECT_EQ(ReadFile("bbs/Q.ANS"), "old") << c.what;
    }
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
}

TEST_F(Replacement, LinksThatLeadNowhereUsableAreRefused) {
  ASSERT_EQ(::mkdir("ro", 0777), 0);
  WriteFile("ro/R.ANS", "read-only");
  MakeReadOnly("ro/R.ANS");
  Link("ro/R.ANS", "TO-RO.ANS");
  Link("ro", "TO-DIR.ANS");
  Link("LOOP-B.ANS", "LOOP-A.ANS");
  Link("LOOP-A.ANS", "LOOP-B.ANS");
  Link("nodir/X.ANS", "TO-NODIR.ANS");
  WriteFile("C0", "end of the chain");
  // Names appended to, not "C" + number: GCC 12 warns falsely (-Wrestrict) on that form.
  auto chainName = [](int i) { return std::string(1, 'C').append(std::to_string(i)); };
  for (int i = 1; i <= 17; ++i) Link(chainName(i - 1), chainName(i));
  struct Case {
    const char* target;
    std::uint16_t error;
  } cases[] = {{"TO-RO.ANS", 5},    {"TO-DIR.ANS", 5}, {"LOOP-A.ANS", 3},
               {"TO-NODIR.ANS", 3}, {"C17", 3},        {"C16", 0}};
  for (const Case& c : cases) EXPECT_EQ(ReplaceWith(c.target, "new"), c.error) << c.target;
  EXPECT_EQ(ReadFile("ro/R.ANS"), "read-only");
  EXPECT_EQ(ReadFile("C0"), "new") << "sixteen links are followed";
  EXPECT_TRUE(IsLinkTo("C1", "C0"));
  EXPECT_EQ(Listing("ro"), std::vector<std::string>{"R.ANS"});
  EXPECT_EQ(Listing().size(), 24u) << "nothing made beside the links";
}

struct Access {
  unsigned mode;
  uid_t owner;
  gid_t group;
};

Access AccessOf(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return {~0u, 0, 0};
  return {st.st_mode & 07777u, st.st_uid, st.st_gid};
}

// A 0640 bulletin of group bbs stays one; so does what a link names. The tests run as root, so
// the owner can be given back too.
TEST_F(Replacement, TheNewFileHasTheOldOnesPermissionsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  struct Case {
    const char* what;
    unsigned mode;
    uid_t owner;
    gid_t group;
    bool viaLink;
  } cases[] = {
      {.what = "0640 of another group", .mode = 0640, .owner = 0, .group = 4321, .viaLink = false},
      {.what = "0600 of another owner", .mode = 0600, .owner = 1234, .group = 0, .viaLink = false},
      {.what = "0664 of both", .mode = 0664, .owner = 1234, .group = 4321, .viaLink = false},
      {.what = "0620 through a link", .mode = 0620, .owner = 1234, .group = 4321, .viaLink = true},
      {.what = "0666 whatever the umask", .mode = 0666, .owner = 0, .group = 0, .viaLink = false},
  };
  for (const Case& c : cases) {
    ::unlink("R.ANS");
    ::unlink("L.ANS");
    WriteFile("R.ANS", "old");
    ASSERT_EQ(::chown("R.ANS", c.owner, c.group), 0);
    ASSERT_EQ(::chmod("R.ANS", c.mode), 0);
    if (c.viaLink) Link("R.ANS", "L.ANS");
    ASSERT_EQ(ReplaceWith(c.viaLink ? "L.ANS" : "R.ANS", "new"), pc::kOk) << c.what;
    Access got = AccessOf("R.ANS");
    EXPECT_EQ(got.mode, c.mode) << c.what;
    EXPECT_EQ(got.owner, c.owner) << c.what;
    EXPECT_EQ(got.group, c.group) << c.what;
    EXPECT_EQ(ReadFile("R.ANS"), "new") << c.what;
  }
}

// A user who may not give a file away makes it their own, with the old permission bits, and
// the replacement goes on.
TEST_F(Replacement, AUserWhoMayNotSetTheOwnerGetsTheFileAsTheirOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(::chmod(".", 0777), 0);
  WriteFile("R.ANS", "old");
  ASSERT_EQ(::chown("R.ANS", 1234, 4321), 0);
  ASSERT_EQ(::chmod("R.ANS", 0646), 0);
  EXPECT_EQ(ReplaceAsUser(1235, "R.ANS", "new"), 0);
  Access got = AccessOf("R.ANS");
  EXPECT_EQ(got.mode, 0646u);
  EXPECT_EQ(got.owner, 1235u);
  EXPECT_EQ(got.group, 1235u);
  EXPECT_EQ(ReadFile("R.ANS"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"R.ANS"});
}

// A drop directory the user may write to but not read: the replacement still works, unheld.
TEST_F(Replacement, ADirectoryTheUserMayNotReadStillTakesTheReplacement) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(::chmod(".", 0777), 0);
  ASSERT_EQ(::mkdir("drop", 0777), 0);
  WriteFile("drop/R.ANS", "old");
  ASSERT_EQ(::chown("drop/R.ANS", 1235, 1235), 0);
  ASSERT_EQ(::chown("drop", 1235, 1235), 0);
  ASSERT_EQ(::chmod("drop", 0333), 0);
  EXPECT_EQ(ReplaceAsUser(1235, "drop/R.ANS", "new"), 0);
  EXPECT_EQ(ReadFile("drop/R.ANS"), "new");
  EXPECT_EQ(Listing("drop"), std::vector<std::string>{"R.ANS"});
}

// A run killed midway (SIGKILL: no exit procedure runs) leaves its temporary; the next
// replacement of the same target removes it, and only what no living run holds.
TEST_F(Replacement, TemporariesNoLivingRunHoldsAreRemoved) {
  WriteFile("OUT.ANS", "old");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacementFile file;
    if (BeginReplacement(file, "OUT.ANS") != pc::kOk) ::_exit(1);
    if (WriteText(file, std::string(100000, 'k')) != pc::kOk) ::_exit(2);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left = Listing();
  ASSERT_EQ(left.size(), 3u) << "the killed run's temporary and its lock file are there";
  EXPECT_NE(std::find(left.begin(), left.end(), kLockFile), left.end());

  WriteFile(".OUT.ANS.77.tmp", "abandoned earlier");
  WriteFile(".OUT.ANS.78.tmp", "a living run's");
  HeldFile living(".OUT.ANS.78.tmp");
  const std::vector<std::string> others = {".OTHER.ANS.3.tmp", ".OUT.ANS.x.tmp", ".quorl.5.tmp",
                                           "OUT.ANS.9.tmp", ".OUT.ANS.12"};
  for (const std::string& n : others) WriteFile(n, "not ours");

  ASSERT_EQ(ReplaceWith("OUT.ANS", "new"), pc::kOk);
  EXPECT_EQ(ReadFile("OUT.ANS"), "new");
  std::vector<std::string> want = others;
  want.push_back(".OUT.ANS.78.tmp");
  want.push_back("OUT.ANS");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Listing(), want);
  EXPECT_EQ(ReadFile(".OUT.ANS.78.tmp"), "a living run's");
}

#endif

// Another run in the directory holds it: this one waits for it, but after 10 s gives up with 5
// and changes nothing. The directory is held once per process, by whatever name it is reached.
TEST_F(Replacement, AnotherRunInTheDirectoryIsWaitedForUpToTenSecondsThenFive) {
  WriteFile("OUT.ANS", "old");
  {
    HeldFile otherRun(".");
    EXPECT_EQ(ReplaceWith("OUT.ANS", "new"), pc::kAccessDenied);
    int waited = 0;
    for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
      if (e.kind == pc::script::SpeakerEvent::Wait) waited += e.value;
    }
    EXPECT_GE(waited, 10000);
    EXPECT_LE(waited, 10100);
    EXPECT_EQ(ReadFile("OUT.ANS"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{kLockFile, "OUT.ANS"}))
        << "the other run's lock";
  }
  // The other run ends after 300 ms: this one goes on then.
  pc::script::ClearSpeaker();
  {
    auto otherRun = std::make_unique<HeldFile>(".");
    pc::script::OnDelay([&](int elapsed) {
      if (elapsed >= 300) otherRun.reset();
    });
    ASSERT_EQ(ReplaceWith("OUT.ANS", "new"), pc::kOk);
    pc::script::OnDelay(nullptr);
    EXPECT_EQ(ReadFile("OUT.ANS"), "new");
    int waited = 0;
    for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
      if (e.kind == pc::script::SpeakerEvent::Wait) waited += e.value;
    }
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 400);
  }
  // SIGTERM while it waits ends the run, as everywhere else, with nothing changed.
  {
    ScratchDirectory other;
    pc::script::Reset();
    WriteFile("OUT.ANS", "old");
    HeldFile otherRun(".");
    pc::script::OnDelay([](int elapsed) {
      if (elapsed >= 100) pc::RaiseEnd(SIGTERM);
    });
    int code = pc::script::Run([] { ReplaceWith("OUT.ANS", "new"); });
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(ReadFile("OUT.ANS"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{kLockFile, "OUT.ANS"}))
        << "the other run's lock";
    EXPECT_EQ(pc::OpenFileCount(), 0);
    pc::script::Reset();
  }
  pc::script::ClearSpeaker();
  ReplacementFile a, b;
  ASSERT_EQ(BeginReplacement(a, "OUT.ANS"), pc::kOk);
  ASSERT_EQ(BeginReplacement(b, scratch.path() + "/OUT.ASC"), pc::kOk);
  EXPECT_TRUE(pc::script::Speaker().empty()) << "no wait for its own hold";
  ReplacementFile* const both[] = {&a, &b};
  ASSERT_EQ(CommitReplacements(both, 2), pc::kOk);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"OUT.ANS", "OUT.ASC"}));
}

// P.ANS and P.ASC with their old texts, and a replacement of each begun with its new text.
void BeginNewPair(ReplacementFile& a, ReplacementFile& b) {
  WriteFile("P.ANS", "old ansi");
  WriteFile("P.ASC", "old plain");
  ASSERT_EQ(BeginReplacement(a, "P.ANS"), pc::kOk);
  ASSERT_EQ(BeginReplacement(b, "P.ASC"), pc::kOk);
  ASSERT_EQ(WriteText(a, "new ansi"), pc::kOk);
  ASSERT_EQ(WriteText(b, "new plain"), pc::kOk);
}

struct HookCall {
  FileOp op;
  std::string path;
};
std::vector<HookCall> hookCalls;
std::uint16_t RecordingHook(FileOp op, std::string_view path, std::size_t&) {
  hookCalls.push_back({op, std::string(path)});
  return 0;
}

// Each temporary reaches the disk before any rename can show it, and the directory after both
// renames: after a power cut the names hold the old pair or the new.
TEST_F(Replacement, EachTemporaryIsFlushedBeforeTheRenamesAndTheDirectoryAfter) {
  ReplacementFile a, b;
  ASSERT_NO_FATAL_FAILURE(BeginNewPair(a, b));
  std::string tempA(a.temporary.view()), tempB(b.temporary.view());
  hookCalls.clear();
  pc::SetFileFaultHook(&RecordingHook);
  ReplacementFile* const both[] = {&a, &b};
  ASSERT_EQ(CommitReplacements(both, 2), pc::kOk);
  auto at = [](FileOp op, const std::string& path) {
    for (std::size_t i = 0; i < hookCalls.size(); ++i) {
      if (hookCalls[i].op == op && hookCalls[i].path == path) return static_cast<int>(i);
    }
    return -1;
  };
  int flushA = at(FileOp::Flush, tempA), flushB = at(FileOp::Flush, tempB);
  int closeA = at(FileOp::Close, tempA), closeB = at(FileOp::Close, tempB);
  int renameA = at(FileOp::Rename, "P.ANS"), renameB = at(FileOp::Rename, "P.ASC");
  ASSERT_GE(flushA, 0);
  ASSERT_GE(flushB, 0);
  EXPECT_LT(flushA, closeA);
  EXPECT_LT(flushB, closeB);
  EXPECT_LT(closeA, renameA);
  EXPECT_LT(closeB, renameA) << "both are on the disk before either is renamed";
  EXPECT_LT(renameA, renameB);
  ASSERT_FALSE(hookCalls.empty());
  EXPECT_EQ(hookCalls.back().op, FileOp::Flush) << "the directory last";
  EXPECT_EQ(hookCalls.back().path, "P.ANS");
  EXPECT_GT(static_cast<int>(hookCalls.size()) - 1, renameB);
  EXPECT_EQ(ReadFile("P.ANS"), "new ansi");
  EXPECT_EQ(ReadFile("P.ASC"), "new plain");
}

// A flush that fails (a disk that fails or fills late) is known before any rename: both old
// files stay.
TEST_F(Replacement, AFailedFlushKeepsTheOldPair) {
  for (const char* failing : {".P.ANS", ".P.ASC"}) {
    ReplacementFile a, b;
    ASSERT_NO_FATAL_FAILURE(BeginNewPair(a, b));
    pc::script::FailFileOp(FileOp::Flush, failing, 101);
    ReplacementFile* const both[] = {&a, &b};
    EXPECT_EQ(CommitReplacements(both, 2), 101) << failing;
    EXPECT_EQ(ReadFile("P.ANS"), "old ansi") << failing;
    EXPECT_EQ(ReadFile("P.ASC"), "old plain") << failing;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"P.ANS", "P.ASC"})) << failing;
    EXPECT_EQ(pc::OpenFileCount(), 0) << failing;
  }
}

// A failed commit names the file whose step failed, for the run-time error report; every target
// keeps its old content, also one already renamed over.
TEST_F(Replacement, AFailedCommitNamesTheFileWhoseStepFailed) {
  struct Case {
    const char* what;
    FileOp op;
    const char* path;
    int failedFile;
  } cases[] = {
      {"the first close", FileOp::Flush, ".P.ANS", 0},
      {"the second close", FileOp::Flush, ".P.ASC", 1},
      {"the first rename", FileOp::Rename, "P.ANS", 0},
      {"the second rename, after the first", FileOp::Rename, "P.ASC", 1},
  };
  for (const Case& c : cases) {
    ReplacementFile a, b;
    ASSERT_NO_FATAL_FAILURE(BeginNewPair(a, b));
    pc::script::FailFileOp(c.op, c.path, pc::kAccessDenied);
    ReplacementFile* const both[] = {&a, &b};
    int failed = -1;
    EXPECT_EQ(CommitReplacements(both, 2, &failed), pc::kAccessDenied) << c.what;
    EXPECT_EQ(failed, c.failedFile) << c.what;
    EXPECT_EQ(ReadFile("P.ANS"), "old ansi") << c.what;
    EXPECT_EQ(ReadFile("P.ASC"), "old plain") << c.what;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"P.ANS", "P.ASC"})) << c.what;
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
  ReplacementFile a, b;
  ASSERT_EQ(BeginReplacement(a, "P.ANS"), pc::kOk);
  ASSERT_EQ(BeginReplacement(b, "P.ASC"), pc::kOk);
  ReplacementFile* const both[] = {&a, &b};
  int failed = -1;
  EXPECT_EQ(CommitReplacements(both, 2, &failed), pc::kOk);
  EXPECT_EQ(failed, 0) << "no failure";
}

}  // namespace

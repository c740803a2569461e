// What the file layer does with names another user may have planted, on real files: links
// followed only when the running user or root made them, devices, FIFOs and sockets never
// opened as files nor replaced, a directory lock that no mere reader can hold, and the owner a
// message names. Most cases need root (to make another user's links and to become that user); CI
// runs the tests as root.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/replacement_file.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scripted.h"
#include "scratch_directory.h"

namespace {

using pc::ReplaceRefusal;

constexpr uid_t kOther = 1234;     // the BBS user, say: who plants the links
constexpr uid_t kStranger = 1235;  // a user who may write into a shared directory
const std::string kLockFile = ".quorl-lock";

class UntrustedNames : public ScratchTest {};

bool IsRoot() { return ::geteuid() == 0; }

// A symbolic link at `link` to `target`, owned by `owner`.
void LinkOf(uid_t owner, const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
  if (owner != ::geteuid()) {
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
  }
}

void MakeSocket(const std::string& name) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(name.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Runs `body` in a child as `uid` (its group the same number); its exit code, or -1. The child
// starts from this process's state: fork it while this process holds no directory.
int AsUser(uid_t uid, const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Another run at work: a process of `uid` that has begun replacing `target` and holds on until
// let go (then it abandons the replacement, as a failed run does).
class OtherRun {
 public:
  OtherRun(uid_t uid, const std::string& target) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) std::abort();
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(90);
      ReplacementFile file;
      char began = BeginReplacement(file, target) == pc::kOk ? 'y' : 'n';
      if (::write(ready[1], &began, 1) != 1) ::_exit(91);
      char none;
      while (::read(release[0], &none, 1) > 0) {
      }
      AbandonReplacement(file);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char began = 'n';
    if (::read(ready[0], &began, 1) != 1) began = 'n';
    ::close(ready[0]);
    began_ = began == 'y';
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  ~OtherRun() { LetGo(); }

  bool began() const { return began_; }
  void LetGo() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
    int status = 0;
    ::waitpid(child_, &status, 0);
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool began_ = false;
};

// Every name under the scratch directory with what it is: a listing that also shows a link
// retargeted, a FIFO made a file or a file's content changed.
std::vector<std::string> State(const std::string& root) {
  std::vector<std::string> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = entry.path().string().substr(root.size());
    struct stat st;
    ::lstat(entry.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = ::readlink(entry.path().c_str(), target, sizeof target);
      what += " -> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode)) {
      what += " " + ReadFile(entry.path().string());
    }
    state.push_back(name + ": " + what);
  }
  std::sort(state.begin(), state.end());
  return state;
}

std::uint16_t ReplaceWith(std::string_view target, std::string_view text) {
  ReplacementFile file;
  if (std::uint16_t error = BeginReplacement(file, target)) return error;
  if (std::uint16_t error = WriteReplacement(file, text.data(), text.size())) return error;
  return CommitReplacement(file);
}

int WaitedMilliseconds() {
  int waited = 0;
  for (const pc::script::SpeakerEvent& e : pc::script::Speaker()) {
    if (e.kind == pc::script::SpeakerEvent::Wait) waited += e.value;
  }
  return waited;
}

// The one pre-check of a replacement, for every kind of name a run may meet: what it answers,
// and that replacing the name does exactly as it says (refused: nothing changes anywhere).
TEST_F(UntrustedNames, CheckReplaceableAnswersAndTheReplacementAgrees) {
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  WriteFile("file", "old");
  WriteFile("read-only", "old");
  MakeReadOnly("read-only");
  ASSERT_EQ(::mkdir("dir", 0777), 0);
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  MakeSocket("socket");
  WriteFile("precious", "not the bulletin");  // what the planted links point at
  const uid_t me = ::geteuid();
  LinkOf(me, "file", "own-link");
  LinkOf(me, "absent", "own-dangling");
  LinkOf(me, "fifo", "own-to-fifo");
  LinkOf(me, "/dev/null", "own-to-null");
  struct Case {
    const char* name;
    std::uint16_t error;
    ReplaceRefusal why;
    bool needsRoot;
  };
  std::vector<Case> cases = {
      {"file", 0, ReplaceRefusal::None, false},
      {"FILE", 0, ReplaceRefusal::None, false},  // matched without regard to case
      {"new", 0, ReplaceRefusal::None, false},
      {"own-link", 0, ReplaceRefusal::None, false},
      {"own-dangling", 0, ReplaceRefusal::None, false},
      {"read-only", 5, ReplaceRefusal::ReadOnly, false},
      {"dir", 5, ReplaceRefusal::Directory, false},
      {"nodir/new", 3, ReplaceRefusal::MissingDirectory, false},
      {"fifo", 5, ReplaceRefusal::NotAFile, false},
      {"socket", 5, ReplaceRefusal::NotAFile, false},
      {"own-to-fifo", 5, ReplaceRefusal::NotAFile, false},
      {"own-to-null", 5, ReplaceRefusal::NotAFile, false},
  };
  if (IsRoot()) {
    ASSERT_EQ(::mknod("device", S_IFCHR | 0666, ::makedev(1, 3)), 0);  // as /dev/null
    LinkOf(kOther, root + "/precious", "planted");
    LinkOf(kOther, root + "/made-by-link", "planted-dangling");
    LinkOf(kOther, "precious", "planted-relative");
    // A chain whose first link is root's own and whose second is the other user's.
    LinkOf(me, "planted", "chain");
    LinkOf(me, "own-link", "chain-of-own");
    cases.insert(cases.end(), {
                                  {"device", 5, ReplaceRefusal::NotAFile, true},
                                  {"planted", 5, ReplaceRefusal::UntrustedLink, true},
                                  {"PLANTED", 5, ReplaceRefusal::UntrustedLink, true},
                                  {"planted-dangling", 5, ReplaceRefusal::UntrustedLink, true},
                                  {"planted-relative", 5, ReplaceRefusal::UntrustedLink, true},
                                  {"chain", 5, ReplaceRefusal::UntrustedLink, true},
                                  {"chain-of-own", 0, ReplaceRefusal::None, true},
                              });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before = State(root);
    ReplaceRefusal why = ReplaceRefusal::Directory;
    EXPECT_EQ(pc::CheckReplaceable(c.name, &why), c.error);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(pc::CheckReplaceable(c.name), c.error) << "without a reason asked";
    EXPECT_EQ(State(root), before) << "the check changes nothing";
    EXPECT_EQ(pc::OpenFileCount(), 0);
    if (c.error != 0) {
      EXPECT_EQ(ReplaceWith(c.name, "new"), c.error);
      EXPECT_EQ(State(root), before) << "a refused replacement changes nothing";
    }
  }
  if (IsRoot()) {
    // Refused, the precious file is as it was; the trusted chain was followed to its file.
    EXPECT_EQ(ReplaceWith("chain-of-own", "new"), pc::kOk);
    EXPECT_EQ(ReadFile("file"), "new");
    EXPECT_EQ(ReadFile("precious"), "not the bulletin");
    EXPECT_FALSE(Exists("made-by-link"));
    struct stat st;
    ASSERT_EQ(::lstat("device", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// As the trust rule says it: the running user's links and root's are followed, anyone else's
// not, link by link of a chain; seen from the side of an unprivileged run.
TEST_F(UntrustedNames, AnUnprivilegedRunFollowsItsOwnAndRootsLinksOnly) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to make links of several users";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("bbs", 0755), 0);
  ASSERT_EQ(::chown("bbs", kOther, kOther), 0);
  WriteFile("bbs/target", "old");
  ASSERT_EQ(::chown("bbs/target", kOther, kOther), 0);
  LinkOf(kOther, "target", "bbs/own");
  LinkOf(0, "target", "bbs/roots");
  LinkOf(kStranger, "target", "bbs/strangers");
  LinkOf(0, "strangers", "bbs/roots-to-strangers");
  LinkOf(kOther, "roots", "bbs/own-to-roots");
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"bbs/own", 0},
               {"bbs/roots", 0},
               {"bbs/own-to-roots", 0},
               {"bbs/strangers", 5},
               {"bbs/roots-to-strangers", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("bbs/target", "old");
    int code = AsUser(kOther, [&] {
      int checked = pc::CheckReplaceable(c.name);
      int replaced = ReplaceWith(c.name, "new");
      return checked == replaced ? checked : 100 + checked;
    });
    EXPECT_EQ(code, c.error);
    EXPECT_EQ(ReadFile("bbs/target"), c.error == 0 ? "new" : "old");
  }
  // FileFinalName, which the replacement goes by, says the same.
  String name;
  EXPECT_EQ(pc::FileFinalName(root + "/bbs/own-to-roots", name), pc::kAccessDenied)
      << "the other user's link is no root's link";
  EXPECT_EQ(pc::FileFinalName("bbs/roots", name), pc::kOk);
  EXPECT_EQ(name.view(), "bbs/target");
}

// A FIFO with no writer, or a device, where a file is read or opened: no open waits, and the
// name is not there (2); created over, it is refused (5) and stays what it was.
TEST_F(UntrustedNames, OpensNeverWaitForAFifoOrADevice) {
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  ASSERT_EQ(::symlink("fifo", "to-fifo"), 0);
  ASSERT_EQ(::symlink("/dev/null", "to-null"), 0);
  // Should an open wait after all, the test ends (SIGALRM) rather than hangs.
  ::alarm(20);
  for (const char* name : {"fifo", "to-fifo", "to-null"}) {
    SCOPED_TRACE(name);
    pc::FileHandle h = pc::kNoFile;
    EXPECT_EQ(pc::FileOpenRead(name, h), pc::kFileNotFound);
    EXPECT_EQ(pc::FileOpen(name, h), pc::kFileNotFound);
    EXPECT_EQ(pc::FileCreate(name, h), pc::kAccessDenied);
    EXPECT_EQ(h, pc::kNoFile);
  }
  ::alarm(0);
  EXPECT_EQ(pc::OpenFileCount(), 0);
  struct stat st;
  ASSERT_EQ(::lstat("fifo", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // An ordinary file reads as it always did after an open that did not wait.
  WriteFile("file", "content");
  pc::FileHandle h = pc::kNoFile;
  ASSERT_EQ(pc::FileOpenRead("file", h), pc::kOk);
  char buffer[16];
  std::size_t got = 0;
  EXPECT_EQ(pc::FileRead(h, buffer, sizeof buffer, got), pc::kOk);
  EXPECT_EQ(std::string(buffer, got), "content");
  EXPECT_EQ(pc::FileClose(h), pc::kOk);
}

// The lock a replacement holds is a file of mode 0600 under a dot name, there only while it is
// held; a user who may only read the directory can hold neither it nor anything a run waits for.
TEST_F(UntrustedNames, AReaderCannotHoldTheDirectory) {
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  WriteFile("OUT.ANS", "old");
  // A reader's shared lock on the directory itself, as `flock -s DIR` takes it.
  int reader = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "OUT.ANS"), pc::kOk);
  EXPECT_EQ(WaitedMilliseconds(), 0);
  struct stat st;
  ASSERT_EQ(::lstat(kLockFile.c_str(), &st), 0) << "the lock is a file beside the target";
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  if (IsRoot()) {
    // Another user cannot open it, so cannot hold it either.
    EXPECT_EQ(
        AsUser(kOther,
               [&] { return ::open((root + "/" + kLockFile).c_str(), O_RDONLY) < 0 ? 0 : 1; }),
        0);
  }
  ASSERT_EQ(WriteReplacement(file, "new", 3), pc::kOk);
  ASSERT_EQ(CommitReplacement(file), pc::kOk);
  EXPECT_EQ(ReadFile("OUT.ANS"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"OUT.ANS"}) << "the lock goes with the last commit";
  ::close(reader);

  // Abandoned, or ended through the run-time, it goes too.
  ASSERT_EQ(BeginReplacement(file, "OUT.ANS"), pc::kOk);
  AbandonReplacement(file);
  EXPECT_EQ(Listing(), std::vector<std::string>{"OUT.ANS"});
  int code = pc::script::Run([&] {
    ASSERT_EQ(BeginReplacement(file, "OUT.ANS"), pc::kOk);
    pc::RunError(101, "WriteReport", "lc.ANS");
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(Listing(), std::vector<std::string>{"OUT.ANS"});
}

// Root replacing in the BBS user's directory makes the lock that user's, so that the user's own
// runs wait for root's (and take it over after a root run that was killed) rather than being
// refused. A run that cannot open a lock a user who may hold it made waits while it is there.
TEST_F(UntrustedNames, RootAndTheDirectorysOwnerWaitForEachOther) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to become another user";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("bbs", 0775), 0);
  ASSERT_EQ(::chown("bbs", kOther, kStranger), 0);
  const std::string target = root + "/bbs/OUT.ASC";
  // The owner's run waits for root's, up to its 10 s, then gives up with 5.
  auto waitingRun = [&] {
    int error = ReplaceWith(target, "theirs");
    return error == pc::kAccessDenied && WaitedMilliseconds() >= 10000 ? 0 : 100 + error;
  };
  {
    OtherRun rootRun(0, root + "/bbs/OUT.ANS");
    ASSERT_TRUE(rootRun.began());
    struct stat st;
    ASSERT_EQ(::lstat(("bbs/" + kLockFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther) << "root's lock in the user's directory is the user's";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(AsUser(kOther, waitingRun), 0) << "the directory's owner";
    // So does a user of the directory's group, who may not open the owner's lock file.
    EXPECT_EQ(AsUser(kStranger, waitingRun), 0) << "a user of the directory's group";
    EXPECT_EQ(waitingRun(), 0) << "root, of course";
    EXPECT_FALSE(Exists("bbs/OUT.ASC"));
  }
  EXPECT_FALSE(Exists("bbs/" + kLockFile));
  {
    // The other way round: root waits for the owner's run.
    OtherRun ownersRun(kOther, root + "/bbs/OUT.ANS");
    ASSERT_TRUE(ownersRun.began());
    EXPECT_EQ(AsUser(0, waitingRun), 0);
  }
  EXPECT_EQ(AsUser(kOther, [&] { return ReplaceWith(target, "theirs"); }), 0);
  EXPECT_EQ(ReadFile("bbs/OUT.ASC"), "theirs");

  // A lock file left by a killed root run (there, but held by no one): the owner takes it
  // over and removes it with its own.
  int left = ::open(("bbs/" + kLockFile).c_str(), O_CREAT | O_EXCL | O_RDONLY, 0600);
  ASSERT_GE(left, 0);
  ASSERT_EQ(::fchown(left, kOther, kOther), 0);
  ::close(left);
  EXPECT_EQ(AsUser(kOther, [&] { return ReplaceWith(target, "again"); }), 0);
  EXPECT_EQ(ReadFile("bbs/OUT.ASC"), "again");
  EXPECT_EQ(Listing("bbs"), std::vector<std::string>{"OUT.ASC"});
}

// Something under the lock file's name that is no lock a run may hold (planted by a user who may
// not hold the directory, or no lock file at all) never lets a run go on without the lock: a run
// that may take it away (root, in a sticky directory everyone may write to) puts a lock of its
// own in its place and holds that; a run that may not (another user there) stops with 5, naming
// it and its owner, and changes nothing.
TEST_F(UntrustedNames, APlantedLockFileNeverLetsARunGoUnheld) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to plant as another user";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 01777), 0);
  auto ownedFile = [](uid_t owner, mode_t mode) {
    int fd = ::open(kLockFile.c_str(), O_CREAT | O_RDONLY, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, owner, owner), 0);
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ::close(fd);
  };
  struct Planted {
    const char* what;
    std::function<void()> plant;
    std::string owner;  // as the refusal names it
    bool rootTakesItAway;
  } cases[] = {
      {"another user's file, held shared", [&] { ownedFile(kOther, 0644); }, "1234", true},
      {"another user's file of mode 0600", [&] { ownedFile(kOther, 0600); }, "1234", true},
      {"a file of root's that others may open", [&] { ownedFile(0, 0644); }, "root", true},
      {"another user's link", [] { LinkOf(kOther, "elsewhere", kLockFile); }, "1234", true},
      {"a FIFO of another user's",
       [] {
         ASSERT_EQ(::mkfifo(kLockFile.c_str(), 0600), 0);
         ASSERT_EQ(::chown(kLockFile.c_str(), kOther, kOther), 0);
       },
       "1234", true},
      {"an empty directory of another user's",
       [] {
         ASSERT_EQ(::mkdir(kLockFile.c_str(), 0755), 0);
         ASSERT_EQ(::chown(kLockFile.c_str(), kOther, kOther), 0);
       },
       "1234", true},
      {"a directory of another user's with a file in it",
       [] {
         ASSERT_EQ(::mkdir(kLockFile.c_str(), 0777), 0);
         WriteFile(kLockFile + "/kept", "theirs");
         ASSERT_EQ(::chown(kLockFile.c_str(), kOther, kOther), 0);
       },
       "1234", false},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    std::filesystem::remove_all(kLockFile);
    c.plant();
    // Held by whoever may open it, as a reader would hold it.
    int holder = ::open(kLockFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (holder >= 0) ::flock(holder, LOCK_SH | LOCK_NB);
    const std::vector<std::string> planted = State(root);

    // A user who may write the directory but not take away what another put there: refused,
    // the same answer from the look before as from the hold, and nothing changed.
    EXPECT_EQ(AsUser(kStranger,
                     [&] {
                       pc::ForeignName checked, held;
                       int check = pc::CheckDirectoryHold(root + "/OUT.ANS", checked);
                       ReplacementFile file;
                       int begun = BeginReplacement(file, root + "/OUT.ANS", &held);
                       bool named = checked.path == root + "/" + kLockFile &&
                                    checked.owner == c.owner && held.path == checked.path &&
                                    held.owner == checked.owner;
                       return check == 5 && begun == 5 && named ? 0 : 100 + check + begun;
                     }),
              0);
    EXPECT_EQ(State(root), planted) << "a refused run changes nothing";

    ::alarm(20);
    std::uint16_t replaced = ReplaceWith("OUT.ANS", "new");
    ::alarm(0);
    EXPECT_EQ(WaitedMilliseconds(), 0);
    if (c.rootTakesItAway) {
      EXPECT_EQ(replaced, pc::kOk);
      EXPECT_EQ(ReadFile("OUT.ANS"), "new");
      EXPECT_FALSE(Exists(kLockFile)) << "taken away, and the run's own lock gone with the run";
    } else {
      EXPECT_EQ(replaced, pc::kAccessDenied);
      EXPECT_FALSE(Exists("OUT.ANS"));
      EXPECT_EQ(ReadFile(kLockFile + "/kept"), "theirs");
    }
    EXPECT_FALSE(Exists("elsewhere")) << "a planted link is never followed";
    if (holder >= 0) ::close(holder);
    ::unlink("OUT.ANS");
  }
}

// While root's run holds the lock it put in a plant's place, it is a lock like any other: root's
// own file of mode 0600, which a second run waits for and the planter cannot open.
TEST_F(UntrustedNames, TheLockPutInAPlantsPlaceHoldsOtherRunsOff) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to plant as another user";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 01777), 0);
  LinkOf(kOther, "elsewhere", kLockFile);
  ReplacementFile file;
  ASSERT_EQ(BeginReplacement(file, "OUT.ANS"), pc::kOk);
  struct stat st;
  ASSERT_EQ(::lstat(kLockFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
  int other = ::open(kLockFile.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "held";
  ::close(other);
  EXPECT_EQ(AsUser(kOther, [&] { return ::open((root + "/" + kLockFile).c_str(), O_RDONLY) < 0; }),
            1);
  std::vector<std::string> names = Listing();
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind(kLockFile, 0) == 0; }),
            1)
      << "one lock file, no other name left for it";
  AbandonReplacement(file);
  EXPECT_EQ(Listing(), std::vector<std::string>{});
}

// A link among the directories of a path is a link like the one at its end: another user's is
// never followed, whether the path is replaced or read and however the path reaches it (by ".."
// after it, through root's own link, by a relative target, from the target of a link at the
// end); the running user's and root's are.
TEST_F(UntrustedNames, LinksAmongTheDirectoriesFollowTheSameRule) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to make another user's links";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("bbs", 0755), 0);
  ASSERT_EQ(::chown("bbs", kOther, kOther), 0);
  ASSERT_EQ(::mkdir("secret", 0700), 0);  // root's only
  WriteFile("secret/QUORL.CFG", "root only");
  ASSERT_EQ(::mkdir("own", 0755), 0);
  ASSERT_EQ(::mkdir("own/txt", 0755), 0);
  WriteFile("own/txt/QUORL.CFG", "root's own");
  LinkOf(kOther, root + "/secret", "bbs/txt");
  LinkOf(kOther, "../secret", "bbs/relative");
  LinkOf(65534, root + "/secret", "bbs/nobodys");
  LinkOf(0, "bbs/txt", "roots-to-theirs");
  LinkOf(0, root + "/bbs/txt/QUORL.CFG", "end-to-theirs");
  LinkOf(0, root + "/own", "roots");
  LinkOf(0, "../own/txt/QUORL.CFG", "bbs/roots-cfg");  // root's link in the user's directory
  struct Case {
    std::string path;
    std::uint16_t error;
    std::string link;   // the link refused, as the path led to it
    std::string owner;  // and its owner
    std::string final;  // where a write lands, when one is allowed
  };
  const Case cases[] = {
      {"bbs/txt/quorl.ANS", 5, "bbs/txt", "1234", ""},
      {root + "/bbs/txt/quorl.ANS", 5, root + "/bbs/txt", "1234", ""},
      {"bbs/txt/QUORL.CFG", 5, "bbs/txt", "1234", ""},
      {"bbs/txt/../txt/quorl.ANS", 5, "bbs/txt", "1234", ""},
      {"bbs/txt/..", 5, "bbs/txt", "1234", ""},
      {"bbs/relative/quorl.ANS", 5, "bbs/relative", "1234", ""},
      {"bbs/nobodys/quorl.ANS", 5, "bbs/nobodys", "nobody", ""},
      {"roots-to-theirs/quorl.ANS", 5, "bbs/txt", "1234", ""},
      {"end-to-theirs", 5, root + "/bbs/txt", "1234", ""},
      {"roots/txt/quorl.ANS", 0, "", "", root + "/own/txt/quorl.ANS"},
      {"roots/txt/../txt/QUORL.CFG", 0, "", "", root + "/own/txt/QUORL.CFG"},
      {"roots/txt/quorl.cfg", 0, "", "", root + "/own/txt/QUORL.CFG"},  // its case matched
      {"bbs/roots-cfg", 0, "", "", "own/txt/QUORL.CFG"},
      {"bbs/./quorl.ANS", 0, "", "", "bbs/./quorl.ANS"},  // no link: the path as written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> before = State(root);
    ReplaceRefusal why = ReplaceRefusal::None;
    String final;
    pc::ForeignName foreign;
    EXPECT_EQ(pc::CheckReplaceable(c.path, &why, &final, &foreign), c.error);
    EXPECT_EQ(why, c.error == 0 ? ReplaceRefusal::None : ReplaceRefusal::UntrustedLink);
    EXPECT_EQ(foreign.path.view(), c.link);
    EXPECT_EQ(foreign.owner.view(), c.owner);
    if (c.error == 0) {
      EXPECT_EQ(final.view(), c.final);
    }
    String named;
    EXPECT_EQ(pc::FileFinalName(c.path, named), c.error);
    if (c.error != 0) {
      EXPECT_EQ(ReplaceWith(c.path, "new"), c.error);
      EXPECT_EQ(State(root), before) << "a refused replacement changes nothing";
    }
  }
  EXPECT_EQ(ReadFile("secret/QUORL.CFG"), "root only");
}

// Reading follows the same rule: a file reached through another user's link (at the end or
// among the directories) does not open, the refusal names the link; through root's own links it
// opens, and the name found is the path as given.
TEST_F(UntrustedNames, ReadingGoesThroughTheSameLinksOnly) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to make another user's links";
  const std::string root = scratch.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("bbs", 0755), 0);
  ASSERT_EQ(::chown("bbs", kOther, kOther), 0);
  ASSERT_EQ(::mkdir("secret", 0700), 0);
  WriteFile("secret/QUORL.CFG", "root only");
  LinkOf(kOther, root + "/secret/QUORL.CFG", "bbs/QUORL.CFG");
  LinkOf(kOther, root + "/secret", "bbs/cfg");
  LinkOf(0, "secret/QUORL.CFG", "roots.CFG");
  struct Case {
    std::string path;
    std::uint16_t error;
    std::string link;
    std::string found;
  };
  const Case cases[] = {
      {"bbs/QUORL.CFG", 5, "bbs/QUORL.CFG", ""},
      {"bbs/quorl.cfg", 5, "bbs/QUORL.CFG", ""},  // matched by case, then refused
      {"bbs/cfg/QUORL.CFG", 5, "bbs/cfg", ""},
      {"bbs/cfg/missing", 5, "bbs/cfg", ""},
      {"roots.CFG", 0, "", "roots.CFG"},
      {"ROOTS.cfg", 0, "", "roots.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pc::FileHandle h = pc::kNoFile;
    String found;
    pc::ForeignName foreign;
    EXPECT_EQ(pc::FileOpenRead(c.path, h, found, &foreign), c.error);
    EXPECT_EQ(foreign.path.view(), c.link);
    EXPECT_EQ(foreign.owner.view(), c.error == 0 ? "" : "1234");
    if (c.error != 0) {
      EXPECT_EQ(h, pc::kNoFile);
      continue;
    }
    EXPECT_EQ(found.view(), c.found);
    char buffer[16];
    std::size_t got = 0;
    EXPECT_EQ(pc::FileRead(h, buffer, sizeof buffer, got), pc::kOk);
    EXPECT_EQ(std::string(buffer, got), "root only");
    EXPECT_EQ(pc::FileClose(h), pc::kOk);
  }
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

// The name /etc/passwd gives `uid` (the first line for it), else the number: what a message
// naming an owner shows in every build, static or not.
std::string ListedName(uid_t uid) {
  std::ifstream list("/etc/passwd");
  std::string line;
  while (std::getline(list, line)) {
    std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == 0 || first == std::string::npos || second == std::string::npos) continue;
    if (line[0] == '+' || line[0] == '-') continue;
    if (line.substr(second + 1, line.find(':', second + 1) - second - 1) == std::to_string(uid)) {
      return line.substr(0, first);
    }
  }
  return std::to_string(uid);
}

TEST_F(UntrustedNames, AnOwnerIsNamedAsTheListOfUsersNamesItOrByNumber) {
  WriteFile("mine", "x");
  String name;
  ASSERT_EQ(pc::FileOwnerName("mine", name), pc::kOk);
  EXPECT_EQ(name.view(), ListedName(::geteuid()));
  EXPECT_EQ(pc::FileOwnerName("missing", name), pc::kFileNotFound);
  EXPECT_EQ(pc::FileOwnerName("missing/mine", name), pc::kPathNotFound);
  if (!IsRoot()) GTEST_SKIP() << "giving links to other users needs root";
  // Links to root's file, each owned by another: the link's owner is named, not its target's.
  uid_t unlisted = 3000000000u;
  while (ListedName(unlisted) != std::to_string(unlisted)) ++unlisted;
  for (uid_t owner : {uid_t{0}, uid_t{65534}, kOther, unlisted}) {
    std::string link = "link" + std::to_string(owner);
    LinkOf(owner, "mine", link);
    ASSERT_EQ(pc::FileOwnerName(link, name), pc::kOk) << link;
    EXPECT_EQ(name.view(), ListedName(owner)) << link;
  }
  // Not the oracle's answer alone: the two ends of it plainly.
  ASSERT_EQ(pc::FileOwnerName("link0", name), pc::kOk);
  EXPECT_EQ(name.view(), "root");
  ASSERT_EQ(pc::FileOwnerName("link" + std::to_string(unlisted), name), pc::kOk);
  EXPECT_EQ(name.view(), std::to_string(unlisted));
}

}  // namespace

#endif

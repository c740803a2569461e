// The generator's entry on the scripted machine: the five checks in order with each failure's
// lines, the environment lines above them, and report paths too long for their names.
#include "generator/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "generator/environment.h"
#include "generator/run_fixture.h"
#include "platform/pc.h"

namespace {

using namespace run_test;

int RunQuorl(const pc::script::Settings& settings) {
  LeaveCallerFileAlone(settings);
  pc::script::Reset(settings);
  pc::SetCursorType(0x20, 0x00);  // hidden, so that the run must give the cursor back itself
  return pc::script::Run([] {
    DetectEnvironment();
    RunGenerator();
  });
}

std::string Replaced(std::string text, const std::string& by) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, by);
    at += by.size();
  }
  return text;
}

enum class Config { Present, Missing, ReadOnly };

// Texts hold '@' for the temporary directory: as given in parameters and RA, upper-cased in
// the expected rows.
struct CheckCase {
  const char* what;
  std::vector<std::string> params;
  std::optional<std::string> ra;
  Config config;
  std::map<int, Row> rows;
  int cursorRow;
  bool lineEnd;  // the last line ended: the cursor at column 1, else just after the text
  bool passes;
};

const std::map<int, Row> kConfigMissing = {
    {5, Headline("QUORL.CFG not found.")},
    {7, Status("Run QUORLCFG to create QUORL.CFG")},
};
const std::map<int, Row> kNoParameter = {
    {5, Headline("Invalid number of parameters found!")},
    {7, Status("Syntax:")},
    {9, Status("QUORL <Files to create without extension>")},
    {11, Status("Example: QUORL C:\\RA\\TXTFILES\\QUORL")},
};
const std::map<int, Row> kExtension = {
    {5, Headline("Error!")},
    {7, Status("Syntax:")},
    {9,
     {{kBullet, kRed},
      {"QUORL <Files to create ", kWhite},
      {"WITHOUT ", kRed},
      {"extension>", kWhite}}},
    {11, Status("Example: QUORL C:\\RA\\TXTFILES\\QUORL")},
};
std::map<int, Row> Passed(const std::string& base, const std::string& bbs = "@/bbs" + kAppended) {
  return {
      {5, Item("Reading [", "@/bin/QUORL.CFG")}, {7, Item("Reading [", bbs + "lastcall.bbs")},
      {9, Item("Writing [", base + ".ANS")},     {11, Item("Writing [", base + ".ASC")},
      {13, Status("Quorlist v1.0 finished.")},
  };
}
std::map<int, Row> OneItem(const std::string& label, const std::string& item) {
  return {{5, Item(label, item)}};
}

TEST(Driver, ChecksInOrderWithTheirFailurePaths) {
  const CheckCase cases[] = {
      {.what = "no parameter and no QUORL.CFG: only the configuration message",
       .params = {},
       .ra = "@/bbs",
       .config = Config::Missing,
       .rows = kConfigMissing,
       .cursorRow = 8,
       .lineEnd = true,
       .passes = false},
      {.what = "a read-only QUORL.CFG is enough: it is only read",
       .params = {"@/out/lc"},
       .ra = "@/bbs",
       .config = Config::ReadOnly,
       .rows = Passed("@/out/lc"),
       .cursorRow = 15,
       .lineEnd = true,
       .passes = true},
      {.what = "no parameter",
       .params = {},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = kNoParameter,
       .cursorRow = 12,
       .lineEnd = true,
       .passes = false},
      {.what = "a final dot is an extension",
       .params = {"LC."},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = kExtension,
       .cursorRow = 12,
       .lineEnd = true,
       .passes = false},
      {.what = "an extension after the last separator",
       .params = {"@/txt/lc.txt"},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = kExtension,
       .cursorRow = 12,
       .lineEnd = true,
       .passes = false},
      {.what = "a dot in a directory name is accepted",
       .params = {"@/ra.old/lc"},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = Passed("@/ra.old/lc"),
       .cursorRow = 15,
       .lineEnd = true,
       .passes = true},
      {.what = "a second parameter is ignored",
       .params = {"@/out/lc", "second.txt"},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = Passed("@/out/lc"),
       .cursorRow = 15,
       .lineEnd = true,
       .passes = true},
      {.what = "RA with its trailing separator gets no second one",
       .params = {"@/out/lc"},
       .ra = "@/bbs/",
       .config = Config::Present,
       .rows = Passed("@/out/lc", "@/bbs/"),
       .cursorRow = 15,
       .lineEnd = true,
       .passes = true},
      {.what = "RA unset looks in the root",
       .params = {"@/out/lc"},
       .ra = std::nullopt,
       .config = Config::Present,
       .rows = OneItem("Unable to open [", kAppended + "lastcall.bbs"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "RA empty looks in the root",
       .params = {"@/out/lc"},
       .ra = "",
       .config = Config::Present,
       .rows = OneItem("Unable to open [", kAppended + "lastcall.bbs"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "no lastcall.bbs in RA",
       .params = {"@/out/lc"},
       .ra = "@/out",
       .config = Config::Present,
       .rows = OneItem("Unable to open [", "@/out" + kAppended + "lastcall.bbs"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "no lastcall.bbs in RA given with its separator",
       .params = {"@/out/lc"},
       .ra = "@/out/",
       .config = Config::Present,
       .rows = OneItem("Unable to open [", "@/out/lastcall.bbs"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "a report directory that does not exist",
       .params = {"@/missing/lc"},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = OneItem("Unable to create [", "@/missing/lc.ANS/ASC"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "report base without a file name: no hidden .ANS and .ASC",
       .params = {"@/out/"},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = OneItem("Unable to create [", "@/out/.ANS/ASC"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
      {.what = "empty report base",
       .params = {""},
       .ra = "@/bbs",
       .config = Config::Present,
       .rows = OneItem("Unable to create [", ".ANS/ASC"),
       .cursorRow = 5,
       .lineEnd = false,
       .passes = false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    std::filesystem::create_directories(bbs.root + "/ra.old");
    std::filesystem::create_directories(bbs.root + "/txt");
    const std::string config = bbs.bin + "/QUORL.CFG";
    if (c.config == Config::Missing) std::filesystem::remove(config);
    if (c.config == Config::ReadOnly) MakeReadOnly(config);
    // Yesterday's bulletin, which no failed check may touch.
    WriteFile(bbs.out + "/lc.ANS", "old ANSI bulletin\r\n");
    WriteFile(bbs.out + "/lc.ASC", "old plain bulletin\r\n");
    bbs.settings.params.clear();
    for (const std::string& p : c.params) bbs.settings.params.push_back(Replaced(p, bbs.root));
    bbs.settings.env.clear();
    if (c.ra) bbs.settings.env["RA"] = Replaced(*c.ra, bbs.root);
    auto before = Snapshot(bbs.dir.path());

    EXPECT_EQ(RunQuorl(bbs.settings), 0);

    std::map<int, Row> rows = c.rows;
    for (auto& [number, row] : rows) {
      for (Piece& p : row) p.text = Replaced(p.text, bbs.root);
    }
    ExpectScreen("Detected: Dos Version 6.22", rows);
    pc::script::CursorState cursor = pc::script::Cursor();
    int column = c.lineEnd ? 1 : static_cast<int>(Joined(rows.rbegin()->second).size()) + 1;
    EXPECT_EQ(cursor.column, column);
    EXPECT_EQ(cursor.row, c.cursorRow);
    EXPECT_FALSE(cursor.hidden);
    EXPECT_EQ(cursor.start, 6);
    EXPECT_EQ(cursor.end, 7);
    if (c.passes) {
      EXPECT_TRUE(pc::script::Speaker().empty());
      auto after = Snapshot(bbs.dir.path());
      EXPECT_NE(after, before);
    } else {
      EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
      EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    }
  }
}

TEST(Driver, EnvironmentLinesAreAllKeptAboveTheStatusLines) {
  Bbs bbs;
  std::filesystem::remove(bbs.bin + "/QUORL.CFG");
  bbs.settings.desqview = true;
  bbs.settings.desqviewMajor = 2;
  bbs.settings.desqviewMinor = 42;
  bbs.settings.windowsAl = 3;
  bbs.settings.windowsAh = 10;

  EXPECT_EQ(RunQuorl(bbs.settings), 0);

  ExpectRow(1, {{"Quorlist v1.0", kWhite}});
  EXPECT_EQ(pc::script::RowTextTrimmed(2), "");
  ExpectRow(3, {{"Detected: DESQview Version 2.42", kWhite}});
  ExpectRow(4, {{"Detected: Windows Version 3.10", kWhite}});
  EXPECT_EQ(pc::script::RowTextTrimmed(5), "");
  ExpectRow(6, Headline("QUORL.CFG not found."));
  ExpectRow(8, Status("Run QUORLCFG to create QUORL.CFG"));
}

// A report path whose names would not fit a text would be cut, and both reports could land
// under one wrong name: it is refused like an unwritable directory.
TEST(Driver, ReportPathTooLongForItsNamesIsRefused) {
  Bbs bbs;
  std::string base = bbs.out + "/" + std::string(252 - bbs.out.size(), 'x');
  ASSERT_EQ(base.size(), 253u);
  bbs.settings.params = {base};
  auto before = Snapshot(bbs.dir.path());

  EXPECT_EQ(RunQuorl(bbs.settings), 0);

  EXPECT_EQ(pc::script::TextAt(1, 5, 20), kBullet + "Unable to create [");
  EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
  EXPECT_EQ(Snapshot(bbs.dir.path()), before);
}

// A directory so long that the file name joined to it would be cut: the cut name ("QUORL.C",
// "lastcall.b") may be some other file, which must not be read in its place.
TEST(Driver, ADirectoryTooLongForItsFileNameIsNotCutToAnotherFile) {
  struct Case {
    const char* what;
    std::size_t cutName;  // how much of the file name still fits
    const char* headline;
    bool program;  // the long directory is the program's, else RA
  } cases[] = {
      {"QUORL.CFG beside the program", 7, nullptr, true},
      {"lastcall.bbs in RA", 10, "Unable to open [", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    std::string name = c.program ? "QUORL.CFG" : "lastcall.bbs";
    std::string dir =
        bbs.root + "/" + std::string(String::capacity() - c.cutName - bbs.root.size() - 2, 'd');
    std::filesystem::create_directories(dir);
    ASSERT_EQ(dir.size() + 1 + c.cutName, String::capacity());
    // The file under the cut name, and the file itself (too long to be named at all).
    std::string source = c.program ? bbs.bin + "/QUORL.CFG" : bbs.bbs + "/lastcall.bbs";
    std::filesystem::copy_file(source, dir + "/" + name.substr(0, c.cutName));
    std::filesystem::copy_file(source, dir + "/" + name);
    if (c.program) {
      std::filesystem::remove(source);
      bbs.settings.programPath = dir + "/QUORL";
    } else {
      bbs.settings.env["RA"] = dir;
    }
    auto before = Snapshot(bbs.dir.path());

    EXPECT_EQ(RunQuorl(bbs.settings), 0);

    if (c.program) {
      ExpectRow(5, Headline("QUORL.CFG not found."));
    } else {
      EXPECT_EQ(pc::script::TextAt(1, 5, 18), kBullet + c.headline);
    }
    EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
  }
}

// Where the file system has device names (Windows), a report base that is one would send the
// bulletin to the console or a port: it fails the report check, with or without a directory.
// So does a base with a character no Windows name may have (once an error 3 after the checks).
TEST(Driver, ADeviceNameIsNoReportBase) {
  if (!pc::IsDeviceName("NUL")) GTEST_SKIP() << "no device names on this file system";
  for (std::string device :
       {"NUL", "con", "@/out/AUX", "@/out/com1", "a*b", "@/out/q?", "a<b", "a>b", "a|b", "a\"b"}) {
    SCOPED_TRACE(device);
    Bbs bbs;
    bbs.settings.params = {Replaced(device, bbs.root)};
    auto before = Snapshot(bbs.dir.path());

    EXPECT_EQ(RunQuorl(bbs.settings), 0);

    std::string item = Replaced(device, bbs.root) + ".ANS/ASC";
    ExpectRow(5, Item("Unable to create [", item));
    EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
  }
}

#ifndef _WIN32
// Another user's link at `link` to `target`.
void ForeignLink(const std::string& target, const std::string& link) {
  std::filesystem::remove_all(link);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
}

std::map<int, Row> LinkThen(const std::string& link, const std::string& label,
                            const std::string& item) {
  return {{5, Item("Link of user 1234 not followed [", link)}, {7, Item(label, item)}};
}

// Reports a run must not replace: another user's link, at the end of the path or among its
// directories (which could send a root run's bulletin anywhere), or a device or FIFO (which a
// rename would turn into a file). Refused by check 5 in its own words, the link named with its
// owner, with nothing touched; lastcall.bbs and QUORL.CFG are not read through such a link, and
// a FIFO read as either is not there, without waiting for a writer. A lock file's name taken
// by what this run may not take away ends the run before anything is written.
TEST(Driver, NamesAnotherUserOrNoFileStandsForFailTheirChecks) {
  struct Case {
    const char* what;
    std::function<void(Bbs&)> arrange;
    std::map<int, Row> rows;
    bool needsRoot;
  };
  const Case cases[] = {
      {.what = "the ANSI report is a FIFO",
       .arrange = [](Bbs& b) { ASSERT_EQ(::mkfifo((b.out + "/lc.ANS").c_str(), 0644), 0); },
       .rows = OneItem("Unable to create [", "@/out/lc.ANS/ASC"),
       .needsRoot = false},
      {.what = "the plain report is a link to a device",
       .arrange = [](Bbs& b) { ASSERT_EQ(::symlink("/dev/null", (b.out + "/lc.ASC").c_str()), 0); },
       .rows = OneItem("Unable to create [", "@/out/lc.ANS/ASC"),
       .needsRoot = false},
      {.what = "the plain report is another user's link",
       .arrange =
           [](Bbs& b) {
             WriteFile(b.root + "/precious", "not a bulletin");
             std::string link = b.out + "/lc.ASC";
             ASSERT_EQ(::symlink((b.root + "/precious").c_str(), link.c_str()), 0);
             ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
           },
       .rows = LinkThen("@/out/lc.ASC", "Unable to create [", "@/out/lc.ANS/ASC"),
       .needsRoot = true},
      {.what = "the report directory is another user's link to a directory only root may enter",
       .arrange =
           [](Bbs& b) {
             std::filesystem::create_directories(b.root + "/secret");
             ASSERT_EQ(::chmod((b.root + "/secret").c_str(), 0700), 0);
             ForeignLink(b.root + "/secret", b.out);
           },
       .rows = LinkThen("@/out", "Unable to create [", "@/out/lc.ANS/ASC"),
       .needsRoot = true},
      {.what = "lastcall.bbs is another user's link",
       .arrange =
           [](Bbs& b) {
             std::filesystem::rename(b.bbs + "/lastcall.bbs", b.root + "/callers");
             ForeignLink(b.root + "/callers", b.bbs + "/lastcall.bbs");
           },
       .rows = LinkThen("@/bbs/lastcall.bbs", "Unable to open [", "@/bbs/lastcall.bbs"),
       .needsRoot = true},
      {.what = "RA is another user's link",
       .arrange =
           [](Bbs& b) {
             std::filesystem::rename(b.bbs, b.root + "/ra");
             ForeignLink(b.root + "/ra", b.bbs);
           },
       .rows = LinkThen("@/bbs", "Unable to open [", "@/bbs/lastcall.bbs"),
       .needsRoot = true},
      {.what = "QUORL.CFG is another user's link, and there is no other",
       .arrange =
           [](Bbs& b) {
             std::filesystem::rename(b.bin + "/QUORL.CFG", b.root + "/colours");
             ForeignLink(b.root + "/colours", b.bin + "/QUORL.CFG");
           },
       .rows = {{5, Item("Link of user 1234 not followed [", "@/bin/QUORL.CFG")},
                {7, Headline("QUORL.CFG not found.")},
                {9, Status("Run QUORLCFG to create QUORL.CFG")}},
       .needsRoot = true},
      {.what = "a directory of another user's with a file in it is the lock file's name",
       .arrange =
           [](Bbs& b) {
             std::filesystem::create_directories(b.out + "/.quorl-lock");
             WriteFile(b.out + "/.quorl-lock/theirs", "kept");
             ASSERT_EQ(::chown((b.out + "/.quorl-lock").c_str(), 1234, 1234), 0);
           },
       .rows = OneItem("Lock file of user 1234 in the way [", "@/out/.quorl-lock"),
       .needsRoot = true},
      {.what = "lastcall.bbs is a FIFO",
       .arrange =
           [](Bbs& b) {
             std::filesystem::remove(b.bbs + "/lastcall.bbs");
             ASSERT_EQ(::mkfifo((b.bbs + "/lastcall.bbs").c_str(), 0644), 0);
           },
       .rows = OneItem("Unable to open [", "@/bbs" + kAppended + "lastcall.bbs"),
       .needsRoot = false},
      {.what = "QUORL.CFG is a FIFO",
       .arrange =
           [](Bbs& b) {
             std::filesystem::remove(b.bin + "/QUORL.CFG");
             ASSERT_EQ(::mkfifo((b.bin + "/QUORL.CFG").c_str(), 0644), 0);
           },
       .rows = kConfigMissing,
       .needsRoot = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;
    Bbs bbs;
    c.arrange(bbs);
    auto before = Snapshot(bbs.dir.path());
    ::alarm(20);  // a probe that waited would end the test here
    EXPECT_EQ(RunQuorl(bbs.settings), 0);
    ::alarm(0);
    std::map<int, Row> rows = c.rows;
    for (auto& [number, row] : rows) {
      for (Piece& p : row) p.text = Replaced(p.text, bbs.root);
    }
    ExpectScreen("Detected: Dos Version 6.22", rows);
    EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}
#endif

}  // namespace

// The QUORL.CFG QUORLCFG edits and saves, settled before the screen: the file --edit finds and
// reads, and the one line (exit code 1, nothing shown, nothing left) when a file cannot be read,
// is no colour file, or cannot be saved.
#include "configurator/colour_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "configurator/usage.h"
#include "configurator_script.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scratch_directory.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"

namespace {

namespace fs = std::filesystem;
namespace script = pc::script;
using cfg_test::Here;
using cfg_test::Join;

// Each value becomes two bytes, low byte first, so 13 is stored as 0D 00. Nine values therefore
// give the 18 bytes that the refusal lines below demand of a colour file.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return bytes;
}

// Slots are numbered from 1 to 9, not from 0, and a single differing slot makes the two sets
// unequal.
bool SameColours(ReportColours a, ReportColours b) {
  for (int slot = 1; slot <= 9; ++slot) {
    if (ColourSlot(a, slot) != ColourSlot(b, slot)) return false;
  }
  return true;
}

// Gives each test its own tree of bin, etc and work, standing for the program's directory, the
// configuration directory and the user's current directory. SetUp leaves the process in work, so a
// plain name means a file here and "../bin" or "../etc" reaches the other two places.
class ColourFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(HostPath("bin"));
    fs::create_directories(HostPath("etc"));
    fs::create_directories(HostPath("work"));
    // This comes after the directories are made because their names are relative too: made after
    // the change, they would land inside work.
    ASSERT_EQ(::chdir("work"), 0);
    top_ = fs::path(scratch_.path());
  }

  // The command line as main takes it, up to the screen; the exit code when it ended there.
  int Choose(std::vector<std::string> params) {
    // Both paths are absolute, so the places searched do not depend on the current directory. No
    // program file is made in bin; the tests use only the directory part of its path.
    script::Settings settings;
    settings.params = std::move(params);
    settings.programPath = Join(Join(scratch_.path(), "bin"), "QUORLCFG");
    settings.configDirectory = Join(scratch_.path(), "etc");
    script::Reset(settings);
    // The options are answered first, since the choice of file depends on whether --edit was given
    // and with what name. A run that reaches the end of both calls is expected to give 0.
    return script::Run([] {
      AnswerConfiguratorOptions();
      ChooseColourFile();
    });
  }

  // Lists each entry below the scratch directory by its relative name. The walk has no fixed
  // order, so the list is sorted; two lists taken before and after a run can then be compared
  // directly, and an entry made or removed shows as a difference.
  std::vector<std::string> Everything() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(top_)) {
      names.push_back(fs::relative(e.path(), top_).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory scratch_;
  fs::path top_;
};

// The nine values all differ, so a slot read from the wrong offset cannot pass for the right one.
// The next two constants repeat a single value each, which makes the colours themselves tell which
// of the three QUORL.CFG files was read.
const std::string kEdited = Bytes({1, 2, 3, 4, 5, 6, 8, 13, 14});
const std::string kBeside = Bytes({2, 2, 2, 2, 2, 2, 2, 2, 2});
const std::string kInstalled = Bytes({3, 3, 3, 3, 3, 3, 3, 3, 3});

// Which file each command line works on: the one named, else the current directory's, else the
// one beside the program, else the configuration directory's, else a new one here.
TEST_F(ColourFileTest, EditFindsTheFileInUse) {
  struct Case {
    const char* what;
    std::vector<std::string> params;
    // Which of the three QUORL.CFG files exist before the run: in work, in bin and in etc.
    bool here, beside, installed;
    std::string path;  // relative to the scratch directory, or as named
    // False means the colours must be the defaults, either because nothing was to be read or
    // because the named file does not exist yet.
    bool loaded;
    // The content of the file that should have been read; left empty when loaded is false.
    std::string colours;
  };
  const std::string top = scratch_.path();
  const Case cases[] = {
      {"without --edit: here, never read", {}, true, true, true, "QUORL.CFG", false, ""},
      {"a file named",
       {"--edit", "../etc/other.cfg"},
       true,
       true,
       true,
       "../etc/other.cfg",
       true,
       kEdited},
      {"a file named that is not there yet",
       {"--edit", "new.cfg"},
       true,
       true,
       true,
       "new.cfg",
       false,
       ""},
      {"the file named after the option's --",
       {"--edit", "--", "--odd"},
       false,
       false,
       false,
       "--odd",
       false,
       ""},
      {"here first", {"--edit"}, true, true, true, "QUORL.CFG", true, kEdited},
      {"then beside the program",
       {"--edit"},
       false,
       true,
       true,
       Join(Join(top, "bin"), "QUORL.CFG"),
       true,
       kBeside},
      {"then the configuration directory",
       {"--edit"},
       false,
       false,
       true,
       Join(Join(top, "etc"), "QUORL.CFG"),
       true,
       kInstalled},
      {"else a new one here", {"--edit"}, false, false, false, "QUORL.CFG", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one tree, so every name a case could use is cleared first. Removing a name
    // that does not exist is no error.
    for (const char* name : {"QUORL.CFG", "../bin/QUORL.CFG", "../etc/QUORL.CFG",
                             "../etc/other.cfg", "new.cfg", "--odd"}) {
      fs::remove(HostPath(name));
    }
    if (c.here) WriteFile("QUORL.CFG", kEdited);
    if (c.beside) WriteFile("../bin/QUORL.CFG", kBeside);
    if (c.installed) WriteFile("../etc/QUORL.CFG", kInstalled);
    // Present in every case, so it must be ignored unless the command line names it.
    WriteFile("../etc/other.cfg", kEdited);
    // Taken once the case's own files are in place, so that only what the run itself makes or
    // removes can differ.
    std::vector<std::string> before = Everything();

    // The checks below read ColourFile, which means nothing if the run ended early, so a failure
    // here stops the test.
    ASSERT_EQ(Choose(c.params), 0);
    // Every non-empty command line in the table starts with --edit, so having parameters at all is
    // the same as editing.
    EXPECT_EQ(ColourFile.edit, c.params.size() > 0);
    EXPECT_EQ(ColourFile.path.view(), c.path);
    EXPECT_EQ(ColourFile.loaded, c.loaded);
    ReportColours expected = kDefaultReportColours;
    if (c.loaded) {
      for (int slot = 1; slot <= 9; ++slot) {
        // Slot n has its low byte at offset (n - 1) * 2: slot 8 is at offset 14, where kEdited
        // holds 13. The low byte alone is enough because all values in the three constants are
        // below 128.
        ColourSlot(expected, slot) = static_cast<std::int16_t>(c.colours[(slot - 1) * 2]);
      }
    }
    EXPECT_TRUE(SameColours(ColourFile.colours, expected));
    // The path in full for the screen, "../" taken against the current directory.
    std::string full = c.path.rfind(top, 0) == 0 ? c.path
                       : c.path.rfind("../", 0) == 0
                           ? Join(fs::path(Here()).parent_path().string(), c.path.substr(3))
                           : Join(Here(), c.path);
    // The expected text goes through the same conversion to the code page, so the comparison also
    // holds when the scratch path has characters outside ASCII.
    EXPECT_EQ(ColourFile.shownPath.view(), pc::HostTextToCodePage(full).view());
    EXPECT_EQ(Everything(), before);  // the write check left nothing behind
    EXPECT_EQ(script::StandardError(), "");
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}

// A file that cannot be edited or saved: one line on standard error, exit code 1, before the
// screen; nothing made, nothing changed.
TEST_F(ColourFileTest, RefusedBeforeTheScreen) {
  const std::string here = Here();
  const std::string full = Join(here, "QUORL.CFG");
  struct Case {
    const char* what;
    std::vector<std::string> params;
    // Sets up the obstacle for the case, or is null when the command line alone is enough. A plain
    // function pointer takes only lambdas without captures, which is why the helper theirs is
    // static.
    void (*prepare)();
    // 1 for a file that cannot be used, 64 for a command line that is wrong in itself.
    int exitCode;
    std::string line;
    bool needsRoot = false;  // another user's names are made
  };
  // The advice depends on the command line: with --edit another file can be named, without it the
  // file is always QUORL.CFG here, so the advice is to run elsewhere.
  const std::string ownerHint = "; run it as the file's owner, or edit a file you may write\n";
#ifdef _WIN32
  const std::string readOnlyHint =
      "; clear its read-only attribute (attrib -r), or edit another file\n";
  const std::string readOnlyHereHint =
      "; clear its read-only attribute (attrib -r), or run it elsewhere\n";
#else
  const std::string readOnlyHint = ownerHint;
  const std::string readOnlyHereHint = "; run it where you may write, or as the file's owner\n";
#endif
  // A file only root may read, and another user's link to it or to its directory.
  static const auto theirs = [](const char* link, bool toDirectory) {
#ifdef _WIN32
    (void)link;
    (void)toDirectory;
#else
    // Several cases call this, and create_directories accepts a directory that is already there.
    fs::create_directories("../secret");
    WriteFile("../secret/QUORL.CFG", kEdited);
    ASSERT_EQ(::chmod("../secret", 0700), 0);
    fs::remove(link);  // the link of a case before, not what it names
    // A relative link target is resolved from the directory holding the link. The links are made
    // in work, so "../secret" leads to the directory made above.
    ASSERT_EQ(::symlink(toDirectory ? "../secret" : "../secret/QUORL.CFG", link), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the target
    // instead. Handing a link to user 1234 takes root, hence needsRoot in these cases.
    ASSERT_EQ(::lchown(link, 1234, 1234), 0);
#endif
  };
  // Sizes are tested on both sides of 18: kEdited cut to 17 bytes, and kEdited with two more for
  // 20. A directory named QUORL.CFG fails as a read with --edit but as a write without it, since
  // only --edit reads. In the last case the escape and bell bytes each become "?", while the
  // printable "[2J" between them stays.
  const Case cases[] = {
      {"17 bytes",
       {"--edit"},
       [] { WriteFile("QUORL.CFG", kEdited.substr(0, 17)); },
       1,
       "QUORLCFG cannot edit " + full + ": it holds 17 bytes, a colour file exactly 18\n"},
      {"20 bytes",
       {"--edit", "QUORL.CFG"},
       [] { WriteFile("QUORL.CFG", kEdited + "xy"); },
       1,
       "QUORLCFG cannot edit " + full + ": it holds 20 bytes, a colour file exactly 18\n"},
      {"empty",
       {"--edit"},
       [] { WriteFile("QUORL.CFG", ""); },
       1,
       "QUORLCFG cannot edit " + full + ": it holds 0 bytes, a colour file exactly 18\n"},
      {"a directory",
       {"--edit"},
       [] { fs::create_directory("QUORL.CFG"); },
       1,
       "QUORLCFG cannot read " + full + ": it is no ordinary file\n"},
      {"the root directory, with --edit",
       {"--edit", "/"},
       nullptr,
       1,
       "QUORLCFG cannot read /: it is no ordinary file\n"},
      {"another user's link to a file only root may read, with --edit",
       {"--edit", "theirs.cfg"},
       [] { theirs("theirs.cfg", false); },
       1,
       "QUORLCFG cannot read " + Join(here, "theirs.cfg") + ": it is a link that user 1234 made\n",
       true},
      {"another user's link among the directories, with --edit",
       {"--edit", Join("dir", "QUORL.CFG")},
       [] { theirs("dir", true); },
       1,
       "QUORLCFG cannot read " + Join(Join(here, "dir"), "QUORL.CFG") + ": " + Join(here, "dir") +
           " is a link that user 1234 made\n",
       true},
      {"a new file behind another user's directory link, with --edit",
       {"--edit", Join("dir", "new.cfg")},
       [] { theirs("dir", true); },
       1,
       "QUORLCFG cannot write new.cfg in " + Join(here, "dir") + ": " + Join(here, "dir") +
           " is a link that user 1234 made" + ownerHint,
       true},
      {"QUORL.CFG here another user's link, without --edit",
       {},
       [] { theirs("QUORL.CFG", false); },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here +
           ": it is a link that user 1234 made; run it where you may write, or as the file's "
           "owner\n",
       true},
      {"the lock file's name taken by another user's directory with a file in it",
       {},
       [] {
         fs::create_directory(".quorl-lock");
         // With an entry inside, the directory cannot be taken away by a plain directory removal.
         WriteFile(".quorl-lock/kept", "theirs");
#ifndef _WIN32
         ASSERT_EQ(::chown(".quorl-lock", 1234, 1234), 0);
#endif
       },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here + ": the lock file " +
           Join(here, ".quorl-lock") +
           " of user 1234 is in the way; run it where you may write, or as the file's owner\n",
       true},
      {"a directory, without --edit",
       {},
       [] { fs::create_directory("QUORL.CFG"); },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here +
           ": it is a directory; run it where you may write, or as the file's owner\n"},
      {"read-only, without --edit",
       {},
       [] {
         // Written before it is made read-only, as the write could be refused afterwards.
         WriteFile("QUORL.CFG", kEdited);
         MakeReadOnly("QUORL.CFG");
       },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here + ": it is read-only" + readOnlyHereHint},
      {"read-only, with --edit",
       {"--edit"},
       [] {
         WriteFile("QUORL.CFG", kEdited);
         MakeReadOnly("QUORL.CFG");
       },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here + ": it is read-only" + readOnlyHint},
      {"a directory that takes no new file",
       {},
       [] { script::FailFileOp(pc::FileOp::CreateNew, ".QUORL.CFG.", pc::kAccessDenied); },
       1,
       "QUORLCFG cannot write QUORL.CFG in " + here +
           ": permission denied; run it where you may write, or as the file's owner\n"},
      {"a medium that is read-only",
       {"--edit", "../etc/x.cfg"},
       [] { script::FailFileOp(pc::FileOp::CreateNew, ".x.cfg.", pc::kWriteProtected); },
       1,
       "QUORLCFG cannot write x.cfg in " + Join(fs::path(here).parent_path().string(), "etc") +
           ": the medium is read-only" + ownerHint},
      {"a missing directory",
       {"--edit", Join("gone", "x.cfg")},
       nullptr,
       1,
       "QUORLCFG cannot write x.cfg in " + Join(here, "gone") + ": no such directory" + ownerHint},
      {"two files",
       {"--edit", "a", "b"},
       nullptr,
       64,
       "QUORLCFG: --edit takes one file name at most; see QUORLCFG --help\n"},
      {"an empty name",
       {"--edit", ""},
       nullptr,
       64,
       "QUORLCFG: --edit takes one file name at most; see QUORLCFG --help\n"},
      {"control bytes of a name shown as ?",
       {"--edit", Join("d\x1b[2J\a", "x.cfg")},
       nullptr,
       1,
       "QUORLCFG cannot write x.cfg in " + Join(here, "d?[2J?") + ": no such directory" +
           ownerHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Windows takes no control byte in a name at all.
    if (!kLinuxFileSystem && std::string_view(c.what).find("control") == 0) continue;
#ifdef _WIN32
    if (c.needsRoot || std::string_view(c.what).find("root directory") != std::string_view::npos) {
      continue;  // a user's links need privileges there; "/" is no root of a drive
    }
#else
    // Without root the links cannot be given to another user, so these cases are passed over
    // instead of failing.
    if (c.needsRoot && ::geteuid() != 0) continue;
#endif
    // An earlier case may have left a read-only file or a directory under this name. The owner's
    // permissions are restored first because Windows refuses to delete a read-only file, and
    // remove_all deals with files and directories alike.
    if (fs::exists(HostPath("QUORL.CFG"))) {
      fs::permissions(HostPath("QUORL.CFG"), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(HostPath("QUORL.CFG"));
    }
    script::Settings settings;
    settings.params = c.params;
    script::Reset(settings);
    // Runs between Reset and Run because two cases script a failing file operation, which has to
    // be set up for this very run. Choose does both steps in one call and leaves no room for it,
    // so its steps are written out here.
    if (c.prepare) c.prepare();
    std::vector<std::string> before = Everything();
    int code = script::Run([] {
      AnswerConfiguratorOptions();
      ChooseColourFile();
    });
    EXPECT_EQ(code, c.exitCode);
    // Compares the whole of standard error, so a second line or a missing line end fails as well.
    EXPECT_EQ(script::StandardError(), c.line);
    EXPECT_EQ(script::StandardOutput(), "");
    // All 25 rows must be blank: the refusal has to come before anything is drawn.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(script::RowTextTrimmed(row), "") << row;
    EXPECT_TRUE(script::Speaker().empty());
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}

}  // namespace

// The generator's own probes: directories that take a file (and are left as they were), and the
// error beep.
#include "generator/probes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "generator/run_fixture.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;

TEST(Probes, DirectoryWritableLeavesTheDirectoryAsItWas) {
  TempDir dir;
  pc::script::Reset();
  std::filesystem::create_directory(dir.Path("sub"));
  WriteFile(dir.Path("sub/keep"), "content");
  WriteFile(dir.Path("plain"), "");
  auto before = Snapshot(dir.path());
  struct Case {
    std::string directory;
    bool writable;
  } cases[] = {
      {dir.Path("sub"), true},
      {dir.Path("sub") + "/", true},
      {"", true},  // the current directory
      {"sub", true},
      {dir.Path("missing"), false},
      {dir.Path("plain"), false},  // a file, not a directory
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryWritable(c.directory), c.writable) << "\"" << c.directory << "\"";
    EXPECT_EQ(Snapshot(dir.path()), before) << c.directory;
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.directory;
  }
}

TEST(Probes, DirectoryWritableProbesOneFileInTheNamedDirectory) {
  TempDir dir;
  pc::script::Reset();
  std::filesystem::create_directory(dir.Path("sub"));
  // With and without the final separator the probe is sub/$$$.tmp: a refused creation of
  // exactly that name makes the directory unwritable.
  for (std::string directory : {dir.Path("sub"), dir.Path("sub") + "/"}) {
    std::string probe = directory.back() == '/' ? "sub/$$$.tmp" : "sub" + kAppended + "$$$.tmp";
    pc::script::FailFileOp(pc::FileOp::CreateNew, probe, pc::kAccessDenied);
    EXPECT_FALSE(DirectoryWritable(directory)) << directory;
    EXPECT_TRUE(DirectoryWritable(directory)) << directory;
  }
  pc::script::FailFileOp(pc::FileOp::CreateNew, "$$$.tmp", pc::kAccessDenied);
  EXPECT_FALSE(DirectoryWritable(""));

  // A probe file that cannot be closed or erased makes the answer false; the one that could
  // not be closed is erased all the same.
  auto before = Snapshot(dir.path());
  pc::script::FailFileOp(pc::FileOp::Close, "$$$", pc::kAccessDenied);
  EXPECT_FALSE(DirectoryWritable(dir.Path("sub")));
  EXPECT_EQ(Snapshot(dir.path()), before);
  pc::script::FailFileOp(pc::FileOp::Erase, "$$$", pc::kAccessDenied);
  EXPECT_FALSE(DirectoryWritable(dir.Path("sub")));
}

TEST(Probes, AnExistingProbeFileSurvives) {
  TempDir dir;
  pc::script::Reset();
  WriteFile(dir.Path("$$$.tmp"), "someone else's");
  WriteFile(dir.Path("$$$1.TMP"), "and another");  // names match without regard to case
  auto before = Snapshot(dir.path());
  EXPECT_TRUE(DirectoryWritable(dir.path().string()));
  EXPECT_TRUE(DirectoryWritable(""));
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(ReadFile(dir.Path("$$$.tmp")), "someone else's");
}

TEST(Probes, ErrorBeep) {
  pc::script::Reset();
  ErrorBeep();
  EXPECT_EQ(pc::script::Speaker(), kErrorBeep);
}

}  // namespace

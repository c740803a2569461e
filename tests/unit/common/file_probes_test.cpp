// The probes both programs make: the program's own directory, and files that open for reading
// (a directory, a FIFO or a device does not count, and no probe waits for one).
#include "common/file_probes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "generator/bulletin_files.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

using namespace bulletin_test;

TEST(FileProbes, ProgramDirectoryEndsInTheSeparator) {
  struct Case {
    const char* programPath;
    const char* directory;
  } cases[] = {
      {"/opt/quorl/QUORL", "/opt/quorl/"},
      {"/QUORL", "/"},
      {"QUORL", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    pc::script::Settings settings;
    settings.programPath = c.programPath;
    pc::script::Reset(settings);
    EXPECT_EQ(ProgramDirectory(), c.directory) << c.programPath;
  }
}

TEST(FileProbes, FileExistsForFilesThatOpenForReading) {
  TempDir dir;
  pc::script::Reset();
  WriteFile(dir.Path("empty"), "");
  WriteFile(dir.Path("readonly"), "x");
  chmod(dir.Path("readonly").c_str(), 0444);
  std::filesystem::create_directory(dir.Path("directory"));
  // The probe's error tells a missing file from a missing directory, for the lines that say why.
  struct Case {
    std::string name;
    std::uint16_t error;
  } cases[] = {
      {"", pc::kFileNotFound},
      {dir.Path("empty"), pc::kOk},
      {"empty", pc::kOk},  // relative to the current directory
      {dir.Path("missing"), pc::kFileNotFound},
      {dir.Path("missing/empty"), pc::kPathNotFound},
      {dir.Path("readonly"), pc::kOk},  // reading is all it needs
      {dir.Path("directory"), pc::kAccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileReadProbe(c.name), c.error) << "\"" << c.name << "\"";
    EXPECT_EQ(FileExists(c.name), c.error == pc::kOk) << "\"" << c.name << "\"";
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.name;
  }
#ifndef _WIN32
  // A FIFO no one writes to, itself or behind a link, and a device: not files, and no probe
  // waits for them.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink(dir.Path("fifo").c_str(), dir.Path("to-fifo").c_str()), 0);
  ::alarm(20);
  for (const std::string& name :
       {dir.Path("fifo"), dir.Path("to-fifo"), std::string("/dev/null")}) {
    EXPECT_FALSE(FileExists(name)) << name;
  }
  ::alarm(0);
  EXPECT_EQ(pc::OpenFileCount(), 0);
#endif
  // A file that may not be read at all (the tests run as root, who may read anything).
  pc::script::FailFileOp(pc::FileOp::Open, "empty", pc::kAccessDenied);
  EXPECT_EQ(FileReadProbe(dir.Path("empty")), pc::kAccessDenied);
  // A failing close is absorbed as well.
  pc::script::FailFileOp(pc::FileOp::Close, "empty", pc::kAccessDenied);
  EXPECT_FALSE(FileExists(dir.Path("empty")));
  EXPECT_TRUE(FileExists(dir.Path("empty")));
}

TEST(FileErrorReason, WordsForTheErrorsASaveOrAProbeMeets) {
  EXPECT_EQ(FileErrorReason(5).view(), "permission denied");
  EXPECT_EQ(FileErrorReason(101).view(), "the disk is full");
  EXPECT_EQ(FileErrorReason(3).view(), "no such directory");
  EXPECT_EQ(FileErrorReason(150).view(), "the medium is read-only");
  EXPECT_EQ(FileErrorReason(33).view(), "error 33");
}

}  // namespace

// QUORL.CFG: the slots in file order, the 18 bytes saved and read back, and what a missing,
// short, read-only file or a failed save does.
#include "common/report_colours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "generator/bulletin_files.h"
#include "platform/pc.h"
#include "platform/scripted.h"

using namespace bulletin_test;

namespace {

// The explicit length of 18 is needed: built from the bare literal, the string would end at the
// first zero byte, after one character.
const std::string kDefaultBytes(
    "\x0F\x00\x07\x00\x0C\x00\x0B\x00\x0A\x00\x09\x00\x07\x00\x0E\x00\x0F\x00", 18);

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and a
// reset script. Tests that loop over cases share both between rounds and have to call Reset and
// put the files right themselves.
class ReportColoursTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::script::Reset(); }
  TempDir dir;
};

// Compares slot by slot, 1 to 9, through ColourSlot. The copies are there because ColourSlot hands
// out a reference that can be assigned through, which the const parameters can't give.
bool SameColours(const ReportColours& a, const ReportColours& b) {
  ReportColours x = a, y = b;
  for (int slot = 1; slot <= 9; ++slot) {
    if (ColourSlot(x, slot) != ColourSlot(y, slot)) return false;
  }
  return true;
}

}  // namespace

TEST_F(ReportColoursTest, SlotsInFileOrder) {
  ReportColours c{};
  // Each slot gets its own number, so two swapped fields would both show up below.
  for (int slot = 1; slot <= 9; ++slot) ColourSlot(c, slot) = static_cast<std::int16_t>(slot);
  EXPECT_EQ(c.RuleColour, 1);
  EXPECT_EQ(c.HeaderColour, 2);
  EXPECT_EQ(c.LineNumberColour, 3);
  EXPECT_EQ(c.NameColour, 4);
  EXPECT_EQ(c.SpeedColour, 5);
  EXPECT_EQ(c.LocationColour, 6);
  EXPECT_EQ(c.TimeColour, 7);
  EXPECT_EQ(c.SpeedCountColour, 8);
  EXPECT_EQ(c.TotalColour, 9);
}

TEST_F(ReportColoursTest, DefaultsSaveExactlyTheirEighteenBytes) {
  EXPECT_EQ(pc::script::Run([] { WriteReportColours(kDefaultReportColours); }), 0);
  EXPECT_EQ(ReadFile("QUORL.CFG"), kDefaultBytes);
  // Comparing the whole directory listing also proves that the save left no temporary file.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"QUORL.CFG"});
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

TEST_F(ReportColoursTest, SavedValuesReadBackAsTheyAre) {
  // Values far outside a colour's range, including both ends of 16 bits, must come back unchanged:
  // neither saving nor reading clamps or rejects them.
  const ReportColours odd = {0, 20, 99, -3, 100, -32768, 32767, 31, 1};
  // The old content is longer than a save, so a tail left behind would break the size check of 18
  // below.
  WriteFile("QUORL.CFG", "stale content that is longer than eighteen bytes");
  ReportColours back{};
  EXPECT_EQ(pc::script::Run([&] {
              WriteReportColours(odd);
              back = ReadReportColours("QUORL.CFG");
            }),
            0);
  EXPECT_TRUE(SameColours(back, odd));
  const std::string bytes = ReadFile("QUORL.CFG");
  // Must stop the test here, since substr throws when its start lies past the end of the string.
  ASSERT_EQ(bytes.size(), 18u);
  // Slot n starts at byte (n - 1) * 2, so slot 4 is at 6 and slot 6 at 10. As 16 bits, -3 is FFFD,
  // stored as FD FF.
  EXPECT_EQ(bytes.substr(6, 2), std::string("\xFD\xFF", 2));   // -3, low byte first
  EXPECT_EQ(bytes.substr(10, 2), std::string("\x00\x80", 2));  // -32768
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

TEST_F(ReportColoursTest, ReadUsesTheFirstEighteenBytesAndNeedsAllOfThem) {
  // Two extra bytes are ignored, while 17 bytes, one short of the last slot, end the run with
  // error 100 just as an empty file does.
  struct Case {
    std::string content;
    int exitCode;
  } cases[] = {
      {kDefaultBytes, 0},
      {kDefaultBytes + "\x01\x02", 0},
      {kDefaultBytes.substr(0, 17), 100},
      {"", 100},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    WriteFile("QUORL.CFG", c.content);
    ReportColours read{};
    EXPECT_EQ(pc::script::Run([&] { read = ReadReportColours("QUORL.CFG"); }), c.exitCode)
        << c.content.size();
    if (c.exitCode == 0) {
      EXPECT_TRUE(SameColours(read, kDefaultReportColours)) << c.content.size();
    } else {
      EXPECT_EQ(pc::script::RowTextTrimmed(1),
                "Runtime error 100 at ReadReportColours [QUORL.CFG].");
    }
    // A run ended by error 100 may not have reached its own close, so no open file is carried into
    // the next round.
    pc::CloseAllFiles();
  }
}

TEST_F(ReportColoursTest, MissingFileEndsWithErrorTwo) {
  EXPECT_EQ(pc::script::Run([] { ReadReportColours("QUORL.CFG"); }), 2);
  EXPECT_EQ(pc::script::RowTextTrimmed(1), "Runtime error 002 at ReadReportColours [QUORL.CFG].");
}

// A failed save leaves the previous QUORL.CFG (or none) and no temporary file behind.
TEST_F(ReportColoursTest, FailedSaveKeepsThePreviousFile) {
  // Differs from the defaults in the last slot only, so a save that got through by mistake would
  // change the file and be noticed.
  const std::string previous = kDefaultBytes.substr(0, 16) + std::string("\x05\x00", 2);
  struct Case {
    const char* what;
    bool hadFile;
    void (*fault)();
    // The exit code is the number of the error that ended the run. With 7 bytes free the 18 don't
    // fit, which gives 101.
    int exitCode;
  } cases[] = {
      {"disk full", true, [] { pc::script::SetDiskFree(7); }, 101},
      {"disk full, no file before", false, [] { pc::script::SetDiskFree(0); }, 101},
      {"write-protected", true,
       [] { pc::script::FailFileOp(pc::FileOp::CreateNew, "QUORL", pc::kWriteProtected); }, 150},
      {"rename refused", true,
       [] { pc::script::FailFileOp(pc::FileOp::Rename, "QUORL", pc::kAccessDenied); }, 5},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    // The round before may have left a file, and the case without one needs an empty directory.
    // Removing a file that isn't there is no error.
    std::filesystem::remove("QUORL.CFG");
    if (c.hadFile) WriteFile("QUORL.CFG", previous);
    // Set after Reset, which clears the script for the new round and would take the fault with it.
    c.fault();
    EXPECT_EQ(pc::script::Run([] { WriteReportColours(kDefaultReportColours); }), c.exitCode)
        << c.what;
    char report[64];
    // The number is padded to three digits, so 5 prints as 005 and 101 stays as it is.
    std::snprintf(report, sizeof report, "Runtime error %03d at WriteReportColours [QUORL.CFG].",
                  c.exitCode);
    EXPECT_EQ(pc::script::RowTextTrimmed(1), report) << c.what;
    if (c.hadFile) {
      EXPECT_EQ(ReadFile("QUORL.CFG"), previous) << c.what;
      EXPECT_EQ(dir.Names(), std::set<std::string>{"QUORL.CFG"}) << c.what;
    } else {
      EXPECT_TRUE(dir.Names().empty()) << c.what;
    }
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
}

TEST_F(ReportColoursTest, ReadOnlyFileRefusesTheSaveWithFive) {
  WriteFile("QUORL.CFG", kDefaultBytes);
  // This replaces all permissions, leaving no write bit. On POSIX systems a rename over a
  // read-only file depends on the directory's permissions, so the refusal has to come from the
  // file itself being checked.
  std::filesystem::permissions("QUORL.CFG", std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
  const ReportColours other = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(pc::script::Run([&] { WriteReportColours(other); }), 5);
  EXPECT_EQ(pc::script::RowTextTrimmed(1), "Runtime error 005 at WriteReportColours [QUORL.CFG].");
  EXPECT_EQ(ReadFile("QUORL.CFG"), kDefaultBytes);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"QUORL.CFG"});
}

// The configurator's save gives the error back instead: nothing on the screen, the previous file
// and no temporary left, and the same save works once the fault is gone.
TEST_F(ReportColoursTest, SaveGivesItsErrorBackAndCanBeTriedAgain) {
  const std::string previous = kDefaultBytes.substr(0, 16) + std::string("\x05\x00", 2);
  const ReportColours other = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* what;
    void (*fault)();
    std::uint16_t error;
  } cases[] = {
      {"disk full", [] { pc::script::SetDiskFree(7); }, pc::kDiskWriteError},
      {"write-protected",
       [] { pc::script::FailFileOp(pc::FileOp::CreateNew, "edited", pc::kWriteProtected); },
       pc::kWriteProtected},
      {"flush fails", [] { pc::script::FailFileOp(pc::FileOp::Flush, "edited", 152); }, 152},
      {"rename refused", [] { pc::script::FailFileOp(pc::FileOp::Rename, "edited", 5); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    WriteFile("edited.cfg", previous);
    c.fault();
    std::uint16_t error = 0;
    // Run gives 0 even though the save fails, because the error comes back as a return value and
    // doesn't end the program.
    EXPECT_EQ(pc::script::Run([&] { error = SaveReportColours(other, "edited.cfg"); }), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(pc::script::RowTextTrimmed(1), "");
    EXPECT_EQ(ReadFile("edited.cfg"), previous);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"edited.cfg"});
    EXPECT_EQ(pc::OpenFileCount(), 0);

    // Lifts the disk limit. There is no Reset here, so the other cases rely on a fault from
    // FailFileOp striking once and letting the second save through.
    pc::script::SetDiskFree(-1);
    EXPECT_EQ(pc::script::Run([&] { error = SaveReportColours(other, "edited.cfg"); }), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadFile("edited.cfg"),
              std::string("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0\x07\0\x08\0\x09\0", 18));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"edited.cfg"});
  }
}

// Reading for the editor: the size always, the colours when the first 18 bytes are there, and
// a failure as its error number, never a run-time error.
TEST_F(ReportColoursTest, LoadTellsTheSizeAndGivesErrorsBack) {
  const std::string odd("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0\x07\0\x08\0\xFD\xFF", 18);
  struct Case {
    const char* what;
    std::string content;  // none: no file
    // Tells an empty file from a missing one, as both have empty content and size 0. Only the
    // missing one gives an error.
    bool exists;
    std::uint16_t error;
    std::uint64_t size;
    ReportColours colours;
  } cases[] = {
      {"18 bytes", odd, true, 0, 18, {1, 2, 3, 4, 5, 6, 7, 8, -3}},
      {"20 bytes", odd + "xy", true, 0, 20, {1, 2, 3, 4, 5, 6, 7, 8, -3}},
      {"17 bytes", odd.substr(0, 17), true, 0, 17, kDefaultReportColours},
      {"empty", "", true, 0, 0, kDefaultReportColours},
      {"missing", "", false, pc::kFileNotFound, 0, kDefaultReportColours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Reset();
    std::filesystem::remove("QUORL.CFG");
    if (c.exists) WriteFile("QUORL.CFG", c.content);
    // Starts from the defaults, which are also what the short, empty and missing cases expect
    // afterwards: a load without 18 bytes must not leave half-read colours.
    ReportColours read = kDefaultReportColours;
    // No case expects 99, so a load that never set the size would fail, even for the missing file,
    // where 0 is expected.
    std::uint64_t size = 99;
    std::uint16_t error = 0;
    EXPECT_EQ(pc::script::Run([&] { error = LoadReportColours("QUORL.CFG", read, size); }), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(SameColours(read, c.colours));
    EXPECT_EQ(pc::script::RowTextTrimmed(1), "");
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}

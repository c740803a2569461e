// QUORLCFG --edit on the scripted machine: a file's nine colours shown from the start, the value
// selected on entering a field, the preview following what is typed, Esc putting a value back,
// and what F10 saves (or, with nothing changed, leaves alone) under which name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configurator/colour_file.h"
#include "configurator/configurator.h"
#include "configurator/usage.h"
#include "configurator_script.h"
#include "platform/pc.h"
#include "platform/scratch_directory.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"
#include "toolkit/startup.h"

namespace {

namespace fs = std::filesystem;
using namespace cfg_test;

// Nine distinct values, none of them its slot's default; slot 2 shows 15.
constexpr Colours kInUse = {1, 15, 3, 4, 5, 6, 8, 13, 12};

void WriteColours(const std::string& name, const Colours& colours) {
  std::vector<std::uint8_t> bytes = Bytes(colours);
  std::ofstream out(HostPath(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(HostPath(name), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The two cells of slot n's field.
std::string FieldText(int slot) { return pc::Cp437ToUtf8(script::TextAt(37, 14 + slot, 2)); }

class EditTest : public ::testing::Test {
 protected:
  // The program as main runs it, with --edit and the given files; waiting when the keys ran out.
  Outcome RunEdit(std::string_view keys, std::vector<std::string> params = {"--edit"}) {
    script::Settings settings;
    settings.params = std::move(params);
    settings.programPath = Join(Join(scratch_.path(), "bin"), "QUORLCFG");
    script::Reset(settings);
    PushKeys(keys);
    try {
      return {false, script::Run([] {
                AnswerConfiguratorOptions();
                ChooseColourFile();
                StartToolkit();
                RunConfigurator();
                pc::Halt(0);
              })};
    } catch (const script::ScriptExhausted&) {
      return {true, -1};
    }
  }
  std::vector<std::string> Entries() const { return Listing(scratch_.path()); }

  ScratchDirectory scratch_;
};

TEST_F(EditTest, TheFileIsShownWholeFromTheStart) {
  ASSERT_TRUE(RunConfiguratorWith("").waiting);
  std::vector<std::string> classic;
  for (int row = 1; row <= 25; ++row) classic.push_back(script::RowText(row));

  WriteColours("QUORL.CFG", kInUse);
  ASSERT_TRUE(RunEdit("").waiting);
  // Every field holds its value; the rest is the classic screen but the hint line.
  const char* const kFields[9] = {"1·", "15", "3·", "4·", "5·", "6·", "8·", "13", "12"};
  for (int slot = 1; slot <= 9; ++slot) {
    EXPECT_EQ(FieldText(slot), kFields[slot - 1]) << "slot " << slot;
    EXPECT_TRUE(
        script::AllAttrs(37 + (slot == 1 ? 1 : 0), 14 + slot, slot == 1 ? 1 : 2, Attr(0, 7)))
        << "slot " << slot;
  }
  for (int row = 1; row <= 23; ++row) {
    std::string got = script::RowText(row), want = classic[row - 1];
    if (row >= 15) {
      got.replace(36, 2, "..");  // the field, columns 37 and 38
      want.replace(36, 2, "..");
    }
    EXPECT_EQ(got, want) << "row " << row;
  }
  std::string hint = "Press F10 to save " + Join(Here(), "QUORL.CFG");
  std::string row24 = pc::Cp437ToUtf8(
      script::TextAt(40 - static_cast<int>(hint.size()) / 2, 24, static_cast<int>(hint.size())));
  EXPECT_EQ(row24, hint);
  EXPECT_TRUE(script::AllAttrs(40 - static_cast<int>(hint.size()) / 2, 24,
                               static_cast<int>(hint.size()), Attr(12, 0)));

  // The value of slot 1 selected: its digit in the field's colours swapped.
  EXPECT_EQ(script::CellAt(37, 15).attr, Attr(7, 0));
  // The preview in the file's colours, the markers in white over them.
  struct Part {
    int column, row, length, colour;
  };
  const Part parts[] = {
      {6, 5, 73, 1}, {6, 7, 73, 1}, {6, 6, 73, 15}, {7, 8, 1, 3},    {12, 8, 9, 4},
      {35, 8, 5, 5}, {41, 8, 9, 6}, {67, 8, 12, 8}, {3, 11, 27, 13}, {3, 13, 27, 12},
      {3, 5, 3, 15}, {3, 7, 3, 15}, {22, 8, 3, 15}, {31, 11, 3, 15},
  };
  for (const Part& p : parts) {
    EXPECT_TRUE(script::AllAttrs(p.column, p.row, p.length, Attr(p.colour, 0)))
        << p.column << "," << p.row;
  }
  // The cursor on slot 1's field, after its digit.
  EXPECT_EQ(script::Cursor().column, 38);
  EXPECT_EQ(script::Cursor().row, 15);
}

// Whole sessions on a file in use: what F10 leaves in it, and the end message.
TEST_F(EditTest, SessionsSaveWhatTheScreenShows) {
  struct Case {
    const char* what;
    const char* keys;
    std::optional<Colours> saved;  // none: nothing changed, the file as it was
    int exitCode = 0;
  };
  auto with = [](std::initializer_list<std::pair<int, std::int16_t>> changes) {
    Colours c = kInUse;
    for (auto [slot, value] : changes) c[slot - 1] = value;
    return c;
  };
  const Case cases[] = {
      {"F10 at once", "<F10>", std::nullopt},
      {"4 typed into a field showing 15 is 4", "<Down>4<F10>", with({{2, 4}})},
      {"two digits typed", "<Down>14<F10>", with({{2, 14}})},
      {"End first just moves", "<Up><End>4<F10>", with({{9, 14}})},
      {"Home first just moves", "<Down><Home>0<F10>", with({{2, 5}})},
      {"Left first just moves", "<Down><Left>0<F10>", with({{2, 5}})},
      {"Backspace edits as always", "<Down><BS><F10>", with({{2, 5}})},
      {"Esc puts back the value on entering", "<Down>9<Esc><F10>", std::nullopt},
      {"Esc after a wrong entry", "<Down><Home>9<Enter>x<Esc><F10>", std::nullopt},
      {"Esc in the message", "<Down><Home>9<Enter><Esc><Enter><F10>", std::nullopt},
      {"typed back as it was", "<Down>4<Enter><Up>15<F10>", std::nullopt},
      {"every slot changed",
       "9<Enter>9<Enter>9<Enter>9<Enter>9<Enter>9<Enter>9<Enter>9<Enter>9<F10>",
       Colours{9, 9, 9, 9, 9, 9, 9, 9, 9}},
      {"a wrong entry saves nothing", "<Down>0<F10>", std::nullopt, -1},
      {"Ctrl-C", "<Down>4<Enter><Break>", std::nullopt, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteColours("QUORL.CFG", kInUse);
    fs::last_write_time(HostPath("QUORL.CFG"),
                        fs::last_write_time(HostPath("QUORL.CFG")) - std::chrono::hours(1));
    fs::file_time_type before = fs::last_write_time(HostPath("QUORL.CFG"));
    Outcome outcome = RunEdit(c.keys);
    if (c.exitCode < 0) {
      EXPECT_TRUE(outcome.waiting);
    } else {
      ASSERT_FALSE(outcome.waiting);
      EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
    EXPECT_EQ(FileBytes("QUORL.CFG"), Bytes(c.saved ? *c.saved : kInUse));
    EXPECT_EQ(Entries(), std::vector<std::string>{"QUORL.CFG"});
    if (!c.saved) {
      EXPECT_EQ(fs::last_write_time(HostPath("QUORL.CFG")), before);
    }
    if (c.exitCode == 0) {
      std::string path = Join(Here(), "QUORL.CFG");
      std::string text = c.saved ? "Saved " + path : "Nothing changed: " + path + " is as it was";
      EXPECT_NE(script::Utf8Row(2).find("│ " + text + " │"), std::string::npos)
          << script::Utf8Row(2);
      EXPECT_EQ(script::RowTextTrimmed(4), "");
    }
  }
}

// The preview's part of the field being edited takes each colour typed as soon as it is one,
// keeps the last while the field holds none, and shows the slot's colour once the field is left.
TEST_F(EditTest, PreviewFollowsTheField) {
  struct Case {
    const char* keys;
    int name;  // the colour of "User Name" (slot 4)
    int rules = 1;
  };
  const Case cases[] = {
      {"", 4},
      {"<Down><Down><Down>3", 3},
      {"<Down><Down><Down>31", 3},             // 31: no colour, 3 stays
      {"<Down><Down><Down>31<Enter>", 3},      // and while its message is up
      {"<Down><Down><Down><BS>", 4},           // empty
      {"<Down><Down><Down>9<BS>", 9},          // emptied after 9: 9 stays while it is empty
      {"<Down><Down><Down>9<BS><Enter>", 4},   // left empty: the slot kept 4
      {"<Down><Down><Down>3<Esc>", 4},         // Esc: back to 4
      {"<Down><Down><Down>3<Enter>", 3},       // taken, on to slot 5
      {"<Down><Down><Down>3<Enter><Up>1", 1},  // and again
      {"9", 4, 9},                             // slot 1: both rules
      {"90", 4, 9},                            // 90 out of range: 9 stays
      {"<Down><Down><Down><Home>07", 7},       // 07 is 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteColours("QUORL.CFG", kInUse);
    ASSERT_TRUE(RunEdit(c.keys).waiting);
    EXPECT_TRUE(script::AllAttrs(12, 8, 9, Attr(c.name, 0)))
        << "name in " << int(script::CellAt(12, 8).attr);
    EXPECT_TRUE(script::AllAttrs(6, 5, 73, Attr(c.rules, 0)));
    EXPECT_TRUE(script::AllAttrs(6, 7, 73, Attr(c.rules, 0)));
    EXPECT_TRUE(script::AllAttrs(22, 8, 3, Attr(15, 0)));  // the marker stays over it
  }
  // Without --edit the preview never follows.
  ASSERT_TRUE(RunConfiguratorWith("<Down><Down><Down>3<Enter>").waiting);
  EXPECT_TRUE(script::AllAttrs(12, 8, 9, Attr(11, 0)));
}

// A value the entry does not take (0, blinking colours, anything else) is shown as the number
// it is, or empty when it does not fit two places; it stays as it is until a colour is typed
// over it.
TEST_F(EditTest, ValuesTheEntryDoesNotTakeStayUntilReplaced) {
  const Colours odd = {0, 20, 99, -3, 100, -32768, 7, 8, 9};
  struct Case {
    const char* keys;
    std::optional<Colours> saved;  // none: the file as it was
  };
  const Case cases[] = {
      {"<F10>", std::nullopt},
      // Down over each of them as it came keeps it; 5 typed into an empty one is taken.
      {"<Down><Down><Down><Down><Down>5<F10>", Colours{0, 20, 99, -3, 100, 5, 7, 8, 9}},
      {"<Down>3<Enter><Down><Down><Down><F10>", Colours{0, 3, 99, -3, 100, -32768, 7, 8, 9}},
      {"<AltD><Enter><Up><F10>", std::nullopt},  // emptied: kept
  };
  WriteColours("QUORL.CFG", odd);
  ASSERT_TRUE(RunEdit("").waiting);
  const char* const kFields[9] = {"0·", "20", "99", "-3", "··", "··", "7·", "8·", "9·"};
  for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ(FieldText(slot), kFields[slot - 1]) << slot;
  // Their parts of the preview keep the defaults.
  EXPECT_TRUE(script::AllAttrs(6, 5, 73, Attr(15, 0)));
  EXPECT_TRUE(script::AllAttrs(12, 8, 9, Attr(11, 0)));
  EXPECT_TRUE(script::AllAttrs(67, 8, 12, Attr(7, 0)));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteColours("QUORL.CFG", odd);
    Outcome outcome = RunEdit(c.keys);
    ASSERT_FALSE(outcome.waiting);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(FileBytes("QUORL.CFG"), Bytes(c.saved ? *c.saved : odd));
  }
  // A number typed over one is checked as always.
  WriteColours("QUORL.CFG", odd);
  ASSERT_TRUE(RunEdit("<Down><Right>1<Enter>").waiting);  // 21
  EXPECT_EQ(script::RowTextTrimmed(17).substr(6),
            "Error: value must be in the range 1 to 15 - press any key to resume");
}

// The file named is the one loaded and saved; a file found nowhere is made here.
TEST_F(EditTest, TheFileLoadedIsTheFileSaved) {
  fs::create_directory(HostPath("sub"));
  WriteColours(Join("sub", "other.cfg"), kInUse);
  WriteColours("QUORL.CFG", kDefaults);
  Outcome outcome = RunEdit("<Down>4<F10>", {"--edit", Join("sub", "other.cfg")});
  ASSERT_FALSE(outcome.waiting);
  EXPECT_EQ(outcome.exitCode, 0);
  Colours changed = kInUse;
  changed[1] = 4;
  EXPECT_EQ(FileBytes(Join("sub", "other.cfg")), Bytes(changed));
  EXPECT_EQ(FileBytes("QUORL.CFG"), Bytes(kDefaults));
  EXPECT_EQ(Listing("sub"), std::vector<std::string>{"other.cfg"});
  std::string text = "Saved " + Join(Join(Here(), "sub"), "other.cfg");
  EXPECT_NE(script::Utf8Row(2).find("│ " + text + " │"), std::string::npos) << script::Utf8Row(2);

  // Nothing anywhere: the defaults, saved as a new QUORL.CFG here even when unchanged.
  fs::remove(HostPath("QUORL.CFG"));
  outcome = RunEdit("<F10>");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(FileBytes("QUORL.CFG"), Bytes(kDefaults));
  text = "Created " + Join(Here(), "QUORL.CFG");
  EXPECT_NE(script::Utf8Row(2).find("│ " + text + " │"), std::string::npos) << script::Utf8Row(2);
}

// A path too long for the hint line or the end box is cut at its front, so its name stays.
TEST_F(EditTest, ALongPathIsCutAtItsFront) {
  std::string directory(60, 'd');
  fs::create_directory(HostPath(directory));
  std::string name = Join(directory, "colours.cfg");
  WriteColours(name, kInUse);
  ASSERT_TRUE(RunEdit("", {"--edit", name}).waiting);
  std::string row24 = script::RowText(24);
  std::string shown = row24.substr(2, 76);
  EXPECT_NE(shown.find("Press F10 to save ..."), std::string::npos) << row24;
  EXPECT_NE(shown.find(std::string(directory.substr(0, 20)) + pc::PathSeparator() + "colours.cfg"),
            std::string::npos)
      << row24;
  EXPECT_EQ(row24.substr(0, 3), "\x20\xC0\xC4");  // the frame's corner and border stay
  EXPECT_EQ(row24.substr(77, 3), "\xC4\xD9\x20");

  ASSERT_EQ(RunEdit("<Down>4<F10>", {"--edit", name}).exitCode, 0);
  // The box as wide as the screen, the text cut to fit in it.
  std::string row2 = script::RowText(2);
  EXPECT_EQ(row2.substr(0, 11), "\xB3 Saved ...");
  EXPECT_EQ(row2.substr(67), "colours.cfg \xB3");
}

// A failed save names the file it could not write and keeps the session, as without --edit.
TEST_F(EditTest, FailedSaveNamesTheFile) {
  WriteColours("other.cfg", kInUse);
  Outcome outcome{};
  {
    script::Settings s;
    s.params = {"--edit", "other.cfg"};
    script::Reset(s);
    script::FailFileOp(pc::FileOp::Write, "other", pc::kDiskWriteError);
    PushKeys("<Down>4<F10>");
    try {
      outcome = {false, script::Run([] {
                   AnswerConfiguratorOptions();
                   ChooseColourFile();
                   StartToolkit();
                   RunConfigurator();
                 })};
    } catch (const script::ScriptExhausted&) {
      outcome = {true, -1};
    }
  }
  ASSERT_TRUE(outcome.waiting);
  EXPECT_NE(script::RowText(17).find("Cannot save other.cfg: the disk is full - F10 tries again, "
                                     "Ctrl-C quits"),
            std::string::npos);
  EXPECT_EQ(FieldText(2), "4·");
  EXPECT_EQ(FileBytes("other.cfg"), Bytes(kInUse));
}

}  // namespace

// QUORL's bulletin options through the real command line on the scripted machine: which rows,
// count lines, total and title both reports get, the ANSI report's first and last bytes, the
// values refused before anything is touched, and --strict on every failed check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator/bulletin_choice.h"
#include "generator/output_text.h"
#include "generator/run_fixture.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The plain report's parts: the names of its rows, its count lines and its total line.
struct Shown {
  std::string title;
  std::vector<std::string> names;
  std::vector<std::string> counts;
  std::string total;
};
Shown ShownIn(const std::string& plain) {
  std::vector<std::string> lines = Lines(plain);
  Shown shown;
  if (lines.size() < 8) return shown;
  shown.title = lines[0];
  std::size_t i = 4;
  for (; i < lines.size() && !lines[i].empty(); ++i)
    shown.names.push_back(Trimmed(lines[i].substr(6, 25)));
  for (i += 2; i < lines.size() && !lines[i].empty(); ++i) shown.counts.push_back(lines[i]);
  shown.total = lines.back();
  return shown;
}

const std::string kSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[40m\r\n";
const std::string kSafeSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[H\x1b[40m\r\n";
const std::string kProgramTitle = "                 Morvex Software Quorlister Generator v1.0";
const std::string kMueller = "M\x81ller J\x94rg";  // Müller Jörg in code page 437

// One caller file for every case: a sysop under two spellings, a caller known by a handle, a
// name with the code page's letters, speeds outside the table, and the records never shown.
std::string Callers() {
  return Record({.line = 1, .name = "Anna Berg", .speed = 14400}) +
         Record({.line = 2, .name = "Sysop", .speed = 38400}) +
         Record({.line = 1, .name = kMueller, .speed = 33600}) +
         Record({.line = 3, .name = "Hidden Guy", .speed = 2400, .attribute = 1}) +
         Record({.line = 2, .name = "", .speed = 0}) +
         Record({.line = 1, .name = "Carl Dee", .speed = 31200, .handle = "Zorro"}) +
         Record({.line = 3, .name = "Dora Ek", .speed = 300}) +
         Record({.line = 2, .name = "  sysop ", .speed = 2400});
}

std::string Count(const std::string& speed, int count) {
  return " Callers at " + speed + " Bps :   " + std::to_string(count);
}
std::string Total(int count) { return "        Total Callers :   " + std::to_string(count); }

TEST(BulletinOptions, EachOptionShapesBothReports) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> names;
    std::vector<std::string> counts;
    std::string total;
    std::string title = kProgramTitle;
    bool safe = false;
  };
  const std::vector<std::string> kDefaultCounts = {Count("  300", 1), Count(" 2400", 1),
                                                   Count("14400", 1), Count("38400", 1)};
  const std::string kLong = std::string(40, 'L') + std::string(60, 'R');
  const Case cases[] = {
      {.what = "no option: the bulletin as always",
       .options = {},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(6)},
      {.what = "the last two listed callers",
       .options = {"--last=2"},
       .names = {"Dora Ek", "  sysop"},
       .counts = {Count("  300", 1), Count(" 2400", 1)},
       .total = Total(2)},
      {.what = "more wanted than there are",
       .options = {"--last", "32767"},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(6)},
      {.what = "the last listed caller alone",
       .options = {"--last=1"},
       .names = {"  sysop"},
       .counts = {Count(" 2400", 1)},
       .total = Total(1)},
      {.what = "a name in any case and with spaces around it",
       .options = {"--exclude= SYSOP"},
       .names = {"Anna Berg", kMueller, "Carl Dee", "Dora Ek"},
       .counts = {Count("  300", 1), Count("14400", 1)},
       .total = Total(4)},
      {.what = "a handle",
       .options = {"--exclude", "zorro"},
       .names = {"Anna Berg", "Sysop", kMueller, "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(5)},
      {.what = "the code page's letters given in UTF-8, other case",
       .options = {"--exclude=M\xC3\x9CLLER J\xC3\x96RG"},
       .names = {"Anna Berg", "Sysop", "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(5)},
      {.what = "the code page's letters given in the code page, other case",
       .options = {"--exclude=m\x81LLER j\x99RG"},
       .names = {"Anna Berg", "Sysop", "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(5)},
      {.what = "several names; a name no caller has changes nothing",
       .options = {"--exclude=sysop", "--exclude=Dora Ek", "--exclude=Nobody"},
       .names = {"Anna Berg", kMueller, "Carl Dee"},
       .counts = {Count("14400", 1)},
       .total = Total(3)},
      {.what = "left-out callers do not count towards the last N",
       .options = {"--exclude=sysop", "--last=3"},
       .names = {kMueller, "Carl Dee", "Dora Ek"},
       .counts = {Count("  300", 1)},
       .total = Total(3)},
      {.what = "every speed: the others among the table's, rising",
       .options = {"--all-speeds"},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = {Count("  300", 1), Count(" 2400", 1), Count("14400", 1), Count("31200", 1),
                  Count("33600", 1), Count("38400", 1)},
       .total = Total(6)},
      {.what = "every speed of the last callers only",
       .options = {"--all-speeds", "--last=4"},
       .names = {kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = {Count("  300", 1), Count(" 2400", 1), Count("31200", 1), Count("33600", 1)},
       .total = Total(4)},
      {.what = "the board's name, centred, from UTF-8",
       .options = {"--title=  The B\xC3\xBCrger Board\t"},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(6),
       .title = std::string(30, ' ') + "The B\x81rger Board"},
      {.what = "a title longer than the rules is cut to them",
       .options = {"--title=" + kLong},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(6),
       .title = kLong.substr(0, 76)},
      {.what = "safe ANSI: the plain report as always",
       .options = {"--safe-ansi"},
       .names = {"Anna Berg", "Sysop", kMueller, "Carl Dee", "Dora Ek", "  sysop"},
       .counts = kDefaultCounts,
       .total = Total(6),
       .safe = true},
      {.what = "all of them together, anywhere on the line",
       .options = {"--safe-ansi", "--exclude=sysop", "--title=BBS", "@", "--all-speeds", "--last=2",
                   "--strict"},
       .names = {"Carl Dee", "Dora Ek"},
       .counts = {Count("  300", 1), Count("31200", 1)},
       .total = Total(2),
       .title = std::string(36, ' ') + "BBS",
       .safe = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", Callers());
    script::Settings settings = bbs.settings;
    // The report path last, or where "@" stands: the parser takes options anywhere.
    settings.params.clear();
    bool placed = false;
    for (const std::string& option : c.options) {
      placed = placed || option == "@";
      settings.params.push_back(option == "@" ? bbs.out + "/lc" : option);
    }
    if (!placed) settings.params.push_back(bbs.out + "/lc");
    ASSERT_EQ(RunMain(settings), 0) << script::Utf8Row(5);

    const std::string plain = ReadFile(bbs.out + "/lc.ASC");
    const std::string ansi = ReadFile(bbs.out + "/lc.ANS");
    Shown shown = ShownIn(plain);
    EXPECT_EQ(shown.title, c.title);
    std::vector<std::string> names;
    for (const std::string& name : c.names) names.push_back(Trimmed(name));
    EXPECT_EQ(shown.names, names);
    EXPECT_EQ(shown.counts, c.counts);
    EXPECT_EQ(shown.total, c.total);

    const std::string& setUp = c.safe ? kSafeSetUp : kSetUp;
    const std::string ending = c.total + "\r\n" + (c.safe ? "\x1b[0m" : "");
    EXPECT_EQ(ansi.substr(0, setUp.size()), setUp);
    ASSERT_GE(ansi.size(), ending.size());
    EXPECT_EQ(ansi.substr(ansi.size() - ending.size()), ending);
    EXPECT_EQ(WithoutSequences(ansi), plain);
    // The screen is that of every run: the options add no status line.
    EXPECT_EQ(script::RowTextTrimmed(13), Joined(Status("Quorlist v1.0 finished.")));
  }
}

// A name left out matches a stored name or handle without regard to surrounding spaces and to
// the case of the letters that have both cases in the code page; nothing else is loosened.
TEST(BulletinChoice, NamesMatchWithoutCaseOrSurroundingSpaces) {
  struct Case {
    std::string stored;  // the name, in code page 437
    std::string handle;
    std::string given;  // as --exclude took it, in code page 437
    bool excluded;
  };
  const std::string k35(35, 'n');
  const Case cases[] = {
      {"Sysop", "", "SYSOP", true},
      {"  Sysop ", "", " sysop  ", true},
      {"Sy sop", "", "sysop", false},
      {"Sysop2", "", "sysop", false},
      {"The Sysop", "", "sysop", false},
      {"Anna", "Sysop", "sysop", true},
      {"Sysop", "Anna", "anna", true},
      {"\x80\x81\x82\x84\x86\x91\x94\xA4", "", "\x87\x9A\x90\x8E\x8F\x92\x99\xA5", true},
      // Letters without their other case in the code page, and Greek signs, stay apart.
      {"\x83me", "", "ame", false},
      {"\xE0\xE1", "", "\xE0\xE1", true},
      {"\xE4", "", "\xE5", false},
      {k35, "", k35, true},
      // Only 35 characters of a name are stored; a length byte beyond them means 35.
      {k35 + "xyz", "", k35, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.given);
    std::string bytes = Record({.name = c.stored.substr(0, 35), .handle = c.handle});
    if (c.stored.size() > 35) bytes[1] = static_cast<char>(c.stored.size());
    CallerRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes);
    BulletinChoice choice;
    ASSERT_TRUE(MakeNameKey(c.given, choice.excluded[0]));
    choice.excludedCount = 1;
    EXPECT_EQ(IsExcluded(record, choice), c.excluded);
  }
}

// Another node appends its record while the run reads: the record completed during the wait is
// the last one listed, and the file's earlier records move out of the last N for it.
TEST(BulletinOptions, TheLastCallersIncludeARecordCompletedMeanwhile) {
  Bbs bbs;
  const std::string fourth = Record({.line = 4, .name = "Fourth Caller", .speed = 2400});
  const std::string caller = bbs.bbs + "/lastcall.bbs";
  WriteFile(caller, Callers() + fourth.substr(0, 40));
  script::Settings settings = bbs.settings;
  settings.params.push_back("--last=2");
  script::Reset(settings);
  bool grown = false;
  script::OnDelay([&](int elapsed) {
    if (grown || elapsed < 200) return;
    std::ofstream(caller, std::ios::binary | std::ios::app) << fourth.substr(40);
    grown = true;
  });
  int exitCode = script::Run([] {
    AnswerGeneratorOptions();
    DetectEnvironment();
    RunGenerator();
  });
  script::OnDelay(nullptr);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(grown);
  Shown shown = ShownIn(ReadFile(bbs.out + "/lc.ASC"));
  EXPECT_EQ(shown.names, (std::vector<std::string>{"  sysop", "Fourth Caller"}));
  EXPECT_EQ(shown.total, Total(2));
}

// Options that list every caller all the same give the bytes of the bulletin without options:
// the newest 32,767 read back from the file's end, the names compared, the same rows.
TEST(BulletinOptions, OptionsThatListEveryCallerWriteTheRowsOfNone) {
  std::string plain[2], ansi[2];
  const std::vector<std::string> options[2] = {{}, {"--last=32767", "--exclude=nobody"}};
  for (int i = 0; i < 2; ++i) {
    Bbs bbs;
    std::string callers = Callers();
    for (int k = 0; k < 300; ++k) {
      callers += Record({.line = static_cast<std::uint8_t>(k % 256), .speed = 9600});
    }
    WriteFile(bbs.bbs + "/lastcall.bbs", callers);
    script::Settings settings = bbs.settings;
    settings.params.insert(settings.params.end(), options[i].begin(), options[i].end());
    ASSERT_EQ(RunMain(settings), 0);
    plain[i] = ReadFile(bbs.out + "/lc.ASC");
    ansi[i] = ReadFile(bbs.out + "/lc.ANS");
  }
  EXPECT_EQ(plain[1], plain[0]);
  EXPECT_EQ(ansi[1], ansi[0]);
}

// A value QUORL cannot take is refused before the banner: exit code 64, one line naming the option
// on standard error, no screen, nothing read or written.
TEST(BulletinOptions, BadValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> params;
    std::string said;
  };
  std::vector<std::string> manyNames = {"lc"};
  for (int i = 0; i < 65; ++i) manyNames.push_back("--exclude=name" + std::to_string(i));
  // 64 speeds labelled, one of them twice, then a 65th.
  std::vector<std::string> manyLabels = {"lc", "--label=1:A"};
  for (int i = 1; i <= 65; ++i) manyLabels.push_back("--label=" + std::to_string(i) + ":A");
  const std::string kLabelForm = ": wants SPEED:TEXT, a speed from 1 to 65535; see";
  const std::string kLabelText = ": wants a TEXT of 1 to 6 characters, not only spaces; see";
  const std::string kMinutes = ": wants a number of minutes from 1 to 1440; see";
  const Case cases[] = {
      {{"--last=0", "lc"}, "QUORL: --last 0: wants a number from 1 to 32767; see QUORL --help\n"},
      {{"--last=32768", "lc"}, "QUORL: --last 32768: wants a number from 1 to 32767"},
      {{"--last=-1", "lc"}, "QUORL: --last -1: wants a number"},
      {{"--last=+5", "lc"}, "QUORL: --last +5: wants a number"},
      {{"--last=2x", "lc"}, "QUORL: --last 2x: wants a number"},
      {{"--last=", "lc"}, "QUORL: --last : wants a number"},
      {{"--last=99999999999999999999", "lc"}, "QUORL: --last 99999999999999999999: wants"},
      {{"lc", "--last"}, "QUORL: --last needs a value; see QUORL --help\n"},
      {{"lc", "--title"}, "QUORL: --title needs a value"},
      {{"lc", "--exclude"}, "QUORL: --exclude needs a value"},
      {{"--exclude=  ", "lc"}, "QUORL: --exclude   : wants a name of 1 to 35 characters"},
      {{"--exclude=" + std::string(36, 'x'), "lc"},
       "QUORL: --exclude " + std::string(36, 'x') + ": wants a name of 1 to 35 characters"},
      {manyNames, "QUORL: --exclude name64: is taken at most 64 times"},
      {{"--title=", "lc"}, "QUORL: --title : wants a text"},
      {{"--all-speeds=yes", "lc"}, "QUORL: --all-speeds takes no value"},
      {{"--strict=1", "lc"}, "QUORL: --strict takes no value"},
      {{"--rows=10", "lc"}, "QUORL: --rows 10: wants a number from 11 to 200; see QUORL --help\n"},
      {{"--rows=201", "lc"}, "QUORL: --rows 201: wants a number from 11 to 200"},
      {{"--rows=", "lc"}, "QUORL: --rows : wants a number from 11 to 200"},
      {{"--rows=2x", "lc"}, "QUORL: --rows 2x: wants a number from 11 to 200"},
      {{"--columns=60", "lc"}, "QUORL: --columns 60: wants 40 or 80"},
      {{"--columns=040", "lc"}, "QUORL: --columns 040: wants 40 or 80"},
      {{"--handles=yes", "lc"}, "QUORL: --handles takes no value"},
      {{"--json-all=1", "lc", "--json=x"}, "QUORL: --json-all takes no value"},
      {{"--html-footer=", "lc", "--html=x"}, "QUORL: --html-footer : wants a text"},
      {{"--html-footer=\t ", "lc", "--html=x"}, "QUORL: --html-footer ? : wants a text"},
      {{"--html-footer=Hi", "lc"}, "QUORL: --html-footer is for the web copy: give --html too"},
      {{"--json-all", "lc", "--html=x"}, "QUORL: --json-all is for the JSON: give --json too"},
      {{"--lastt=5", "lc"}, "QUORL: unknown option --lastt; see QUORL --help\n"},
      {{"--last=5", "--Last=5", "lc"}, "QUORL: unknown option --Last"},
      {{"--label=38400", "lc"}, "QUORL: --label 38400" + kLabelForm},
      {{"--label=:Telnet", "lc"}, "QUORL: --label :Telnet" + kLabelForm},
      {{"--label=0:Telnet", "lc"}, "QUORL: --label 0:Telnet" + kLabelForm},
      {{"--label=65536:Telnet", "lc"}, "QUORL: --label 65536:Telnet" + kLabelForm},
      {{"--label=-1:Telnet", "lc"}, "QUORL: --label -1:Telnet" + kLabelForm},
      {{"--label=38400:", "lc"}, "QUORL: --label 38400:" + kLabelText},
      {{"--label=38400:Telnet2", "lc"}, "QUORL: --label 38400:Telnet2" + kLabelText},
      {{"--label=38400:   ", "lc"}, "QUORL: --label 38400:   " + kLabelText},
      {{"--label=38400:Tel[", "lc"}, "QUORL: --label 38400:Tel?[" + kLabelText},
      {manyLabels, "QUORL: --label 65:A: is taken for at most 64 speeds"},
      {{"lc", "--label"}, "QUORL: --label needs a value"},
      {{"--board-stats=yes", "lc"}, "QUORL: --board-stats takes no value"},
      {{"--merge-within=0", "lc"}, "QUORL: --merge-within 0" + kMinutes},
      {{"--merge-within=1441", "lc"}, "QUORL: --merge-within 1441" + kMinutes},
      {{"--merge-within=10m", "lc"}, "QUORL: --merge-within 10m" + kMinutes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Bbs bbs;
    std::filesystem::current_path(bbs.out);
    WriteFile(bbs.out + "/lc.ANS", "old ANSI bulletin\r\n");
    auto before = Snapshot(bbs.dir.path());
    script::Settings settings = bbs.settings;
    settings.params = c.params;
    EXPECT_EQ(RunMain(settings), 64);
    EXPECT_EQ(script::StandardOutput(), "");
    EXPECT_EQ(script::StandardError().substr(0, c.said.size()), c.said);
    EXPECT_EQ(script::StandardError().back(), '\n');
    ExpectNoScreen();
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
  }
}

// Every cell of the screen, character and colour.
std::string ScreenCells() {
  std::string cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      cells += static_cast<char>(script::CellAt(column, row).ch);
      cells += static_cast<char>(script::CellAt(column, row).attr);
    }
  }
  return cells;
}

// --strict: each failed start-up check ends with 1 instead of 0, after the very same screen and
// beep; a run that passes its checks still ends with 0.
TEST(BulletinOptions, StrictEndsAFailedCheckWithExitCodeOne) {
  struct Case {
    const char* what;
    void (*arrange)(Bbs& bbs, script::Settings& settings);
    int strictCode;
  };
  const Case cases[] = {
      {"QUORL.CFG missing",
       [](Bbs& b, script::Settings&) { std::filesystem::remove(b.bin + "/QUORL.CFG"); }, 1},
      {"no parameter", [](Bbs&, script::Settings& s) { s.params.clear(); }, 1},
      {"an extension", [](Bbs& b, script::Settings& s) { s.params = {b.out + "/lc.txt"}; }, 1},
      {"lastcall.bbs missing", [](Bbs& b, script::Settings& s) { s.env["RA"] = b.out; }, 1},
      {"report directory missing",
       [](Bbs& b, script::Settings& s) { s.params = {b.root + "/missing/lc"}; }, 1},
      {"every check passed", [](Bbs&, script::Settings&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    script::Settings settings = bbs.settings;
    c.arrange(bbs, settings);
    auto before = Snapshot(bbs.dir.path());
    std::string screens[2];
    std::vector<script::SpeakerEvent> beeps[2];
    for (bool strict : {false, true}) {
      script::Settings run = settings;
      if (strict) run.params.push_back("--strict");
      EXPECT_EQ(RunMain(run), strict ? c.strictCode : 0);
      screens[strict] = ScreenCells();
      beeps[strict] = script::Speaker();
      if (c.strictCode != 0) {
        EXPECT_EQ(Snapshot(bbs.dir.path()), before);
      }
    }
    EXPECT_EQ(screens[1], screens[0]);
    EXPECT_EQ(beeps[1], beeps[0]);
  }
}

// --strict and callers left out of the bulletin: the run writes the bulletin of the rest with
// the very same screen and bytes, then ends with exit code 1, so that a timer's unit fails and
// the sysop looks. What the bulletin leaves out by design (hidden callers, speed 0, a name
// excluded) is no such fault; another BBS's file, whose bulletin is kept, is.
TEST(BulletinOptions, StrictFailsARunThatLeftCallersOut) {
  std::string damaged = Record({.line = 4});
  damaged[73] = 40;  // a location longer than its field
  std::string other;
  for (int i = 0; i < 10; ++i) other += std::string(118, 'z');
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> options;
    int strictCode;
  } cases[] = {
      {"a damaged record", Callers() + damaged, {}, 1},
      {"a partial record", Callers() + damaged.substr(0, 60), {}, 1},
      {"a crashed node's fragment", Callers() + damaged.substr(0, 30) + Callers(), {}, 1},
      {"another BBS's file", other, {}, 1},
      {"hidden, speed 0 and excluded callers", Callers(), {"--exclude=sysop", "--last=2"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", c.content);
    std::string screens[2], reports[2];
    for (bool strict : {false, true}) {
      script::Settings run = bbs.settings;
      run.params.insert(run.params.begin(), c.options.begin(), c.options.end());
      if (strict) run.params.insert(run.params.begin(), "--strict");
      EXPECT_EQ(RunMain(run), strict ? c.strictCode : 0);
      screens[strict] = ScreenCells();
      reports[strict] = ReadFile(bbs.out + "/lc.ANS") + ReadFile(bbs.out + "/lc.ASC");
    }
    EXPECT_EQ(screens[1], screens[0]);
    EXPECT_EQ(reports[1], reports[0]);
  }
}

}  // namespace

// The web copy and the JSON on the scripted machine: every code page 437 character converted and
// the markup characters escaped, the 32 colour codes as the page shows them, the JSON byte for
// byte, the options applied to every output, targets that would meet refused, the status lines,
// and failed runs that keep every previous file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "generator/html_writer.h"
#include "generator/json_writer.h"
#include "generator/output_file.h"
#include "generator/output_text.h"
#include "generator/report_run.h"
#include "generator/run_fixture.h"
#include "platform/cp437.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

// The sixteen colours of the PC's text mode as a VGA shows them.
const std::string kVga[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                              "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                              "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

struct Outputs {
  int exitCode = -1;  // the end's, with that of a failed other output as the run ends with it
  std::string ansi, plain, html, json;
};

// The bulletin sequence with both other outputs, in the current directory: Q.ANS, Q.ASC, Q.html,
// Q.json; `fault` arranges the machine's faults once it is reset.
Outputs Generate(const std::string& records, const ReportColours& colours = kDefaultReportColours,
                 const script::Settings& settings = {}, void (*fault)() = nullptr,
                 const BulletinChoice* choice = nullptr) {
  script::Reset(settings);
  if (fault != nullptr) fault();
  WriteFile("lastcall.bbs", records);
  LeftAlone("lastcall.bbs");
  static ReportWriter writer;
  static CallerFile file;
  static ReportColours used;
  static const BulletinChoice* chosen;
  used = colours;
  chosen = choice;
  ResetReportWriter(writer);
  Outputs out;
  out.exitCode = script::Run([] {
    SpeedTally tally{};
    const BulletinOutcome outcome = WriteBulletin(writer, file, tally,
                                                  {.basePath = "Q",
                                                   .callerPath = "lastcall.bbs",
                                                   .version = "1.0",
                                                   .colours = used,
                                                   .choice = chosen,
                                                   .htmlPath = "Q.html",
                                                   .jsonPath = "Q.json"});
    if (outcome.failure != 0) pc::Halt(static_cast<std::uint8_t>(outcome.failure));
  });
  pc::CloseAllFiles();
  out.ansi = ReadFile("Q.ANS");
  out.plain = ReadFile("Q.ASC");
  out.html = ReadFile("Q.html");
  out.json = ReadFile("Q.json");
  return out;
}

// The lines of the callers' rows: the page's row elements, the JSON's caller objects.
std::vector<std::string> RowLines(const std::string& html, const std::string& json) {
  std::vector<std::string> rows;
  for (std::size_t at = html.find("<div class=\"r\">"); at != std::string::npos;
       at = html.find("<div class=\"r\">", at + 1)) {
    rows.push_back(html.substr(at, html.find('\n', at) - at));
  }
  for (const std::string& line : JsonListLines(json, "callers")) rows.push_back(line);
  return rows;
}

class WebOutputsTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(WebOutputsTest, EveryCharacterConvertedAndTheMarkupEscaped) {
  std::string high;
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  std::string records = Record({.line = 1, .name = "<b>&\"x\"", .location = "it's a\\b"});
  records += Record({.line = 2, .name = "ctl\x01\x1b[2J\x7f", .location = "<script>"});
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < high.size(); i += 25) texts.push_back(high.substr(i, 25));
  for (std::size_t i = 0; i < texts.size(); i += 2) {
    records += Record({.line = 3,
                       .name = texts[i],
                       .location = i + 1 < texts.size() ? texts[i + 1] : "",
                       .handle = texts[i]});
  }
  Outputs out = Generate(records);
  ASSERT_EQ(out.exitCode, 0);

  // The page shows exactly the plain report, each character as the PC shows it.
  EXPECT_EQ(PageText(out.html), PlainAsUtf8(out.plain));
  EXPECT_NE(out.html.find("&lt;b&gt;&amp;&quot;x&quot;"), std::string::npos);
  EXPECT_NE(out.html.find("it&#39;s a\\b"), std::string::npos);
  EXPECT_EQ(out.html.find("<script"), std::string::npos);
  EXPECT_EQ(out.html.find("<b>"), std::string::npos);

  // The JSON: quotes and backslashes escaped, control bytes blanked, the code page converted.
  EXPECT_NE(out.json.find("\"name\": \"<b>&\\\"x\\\"\""), std::string::npos);
  EXPECT_NE(out.json.find("\"location\": \"it's a\\\\b\""), std::string::npos);
  EXPECT_NE(out.json.find("\"name\": \"ctl  [2J\xE2\x8C\x82\""), std::string::npos);
  for (const std::string& text : texts) {
    EXPECT_NE(out.json.find("\"" + pc::Cp437ToUtf8(text) + "\""), std::string::npos)
        << pc::Cp437ToUtf8(text);
  }
  for (unsigned char c : out.json) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
  for (unsigned char c : out.html) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
}

// The texts are escaped block by block: a byte to escape at every place of a text (the first and
// last of a block of 16, the last of the 25 columns, the 35th character), alone, last, or
// before spaces that end the text, shows as the plain report shows it in the page, and in the
// JSON as the text stored (control bytes as spaces, without the spaces that end it), in every
// row form and with a label that needs escaping too.
TEST(WebOutputs, AByteToEscapeAtEveryPlaceOfAText) {
  const std::string bytes = "<>&\"'\\\x7F\x81\xDB\x01";
  std::string records;
  std::vector<std::string> expected;  // the JSON's callers
  // A time is given as stored, a text without the spaces that end it.
  auto json = [](const std::string& stored, bool time = false) {
    std::string shown;
    for (char c : stored) shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (!time) shown.erase(shown.find_last_not_of(' ') + 1);
    std::string text;
    for (char c : shown)
      text += c == '"' || c == '\\' ? std::string("\\") + c : pc::Cp437ToUtf8(std::string(1, c));
    return text;
  };
  auto add = [&](const Caller& c) {
    records += Record(c);
    expected.push_back("{\"line\": " + std::to_string(c.line) + ", \"name\": \"" + json(c.name) +
                       "\", \"handle\": \"" + json(c.handle) +
                       "\", \"speed\": " + std::to_string(c.speed) +
                       (c.speed == 2400 ? ", \"label\": \"<&\\\"\"" : "") + ", \"location\": \"" +
                       json(c.location) + "\", \"logOn\": \"" + json(c.logOn, true) +
                       "\", \"logOff\": \"" + json(c.logOff, true) + "\"}");
  };
  for (char b : bytes) {
    for (std::size_t at = 0; at < 35; ++at) {
      for (int form = 0; form < 3; ++form) {
        // The text with the byte at `at`: 35 characters, up to it, and with spaces after it.
        std::string whole(35, 'a');
        whole[at] = b;
        const std::string texts[] = {whole, whole.substr(0, at + 1),
                                     (whole.substr(0, at + 1) + "   ").substr(0, 35)};
        const std::string& text = texts[form];
        Caller c = {.line = static_cast<std::uint8_t>(at),
                    .name = text,
                    .speed = static_cast<std::uint16_t>(form == 1 ? 2400 : 9600),
                    .handle = text.substr(0, 35 - at % 3)};
        if (at < 25) c.location = text.substr(0, 25);
        // The times' bytes too, each at every place of its field.
        std::string logOn = "12:34", logOff = "12:345";
        logOn[at % 5] = b;
        logOff[at % 6] = b;
        c.logOn = logOn;
        c.logOff = logOff;
        add(c);
      }
    }
  }
  for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                  {"--handles"},
                                                  {"--columns=40"},
                                                  {"--handles", "--columns=40"},
                                                  {"--label=2400:<&\""}}) {
    SCOPED_TRACE(options.empty() ? "no option" : options.back());
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", records);
    LeftAlone(bbs.bbs + "/lastcall.bbs");
    const auto out = RunWithOutputs(bbs, options);  // the page shows the plain report
    ASSERT_EQ(out.exitCode, 0);
    const std::vector<std::string> callers = JsonListLines(out.json, "callers");
    ASSERT_EQ(callers.size(), expected.size());
    const bool labelled = !options.empty() && options[0].rfind("--label", 0) == 0;
    for (std::size_t i = 0; i < callers.size(); ++i) {
      std::string want = expected[i];
      if (!labelled) {
        const std::size_t label = want.find(", \"label\"");
        if (label != std::string::npos) want.erase(label, want.find(", \"location\"") - label);
      }
      ASSERT_EQ(callers[i], want) << i;
    }
  }
}

// A row is made from its record's 118 bytes and from no byte around them: here each record lies
// in a block of its own of exactly that size, which the sanitizers' build watches on both sides;
// the rows are those of the same records read from the file. Each has its texts and times as
// long as their fields let them be, with bytes to escape at their ends.
TEST_F(WebOutputsTest, ARowReadsNoByteAroundItsRecord) {
  static std::string records;
  records.clear();
  const std::string ends[] = {"", "<", "\\\"", "\xFF&"};
  for (const std::string& end : ends) {
    records += Record({.line = 255,
                       .name = std::string(35 - end.size(), 'n') + end,
                       .location = std::string(25 - end.size(), 'l') + end,
                       .speed = 2400,
                       .logOn = ("12:34" + end).substr(end.size()),
                       .logOff = ("123456" + end).substr(end.size()),
                       .handle = std::string(35 - end.size(), 'h') + end});
  }
  records += Record({.name = std::string(71, '&'), .location = "", .logOn = "", .logOff = ""});
  BulletinChoice wide;
  wide.jsonEveryCaller = true;
  static BulletinChoice narrow;
  narrow.form = {.narrow = true, .handles = true};
  ASSERT_TRUE(AddSpeedLabel(narrow.labels, "2400:\"<>\"").empty());
  for (const BulletinChoice* choice : {&wide, &narrow}) {
    static const BulletinChoice* chosen;
    chosen = choice;
    const Outputs read = Generate(records, kDefaultReportColours, {}, nullptr, choice);
    ASSERT_EQ(read.exitCode, 0);
    script::Reset({});
    ASSERT_EQ(script::Run([] {
                RowSink* sinks[] = {&BeginWebCopy("R.html"), &BeginJsonCopy("R.json")};
                BulletinHeading heading = {.titleRow = "T",
                                           .wideTitleRow = "T",
                                           .colours = &kDefaultReportColours,
                                           .form = chosen->form,
                                           .everyCaller = chosen->jsonEveryCaller};
                heading.form.speedColumn = SpeedColumnOf(chosen->labels);
                const SpeedTally tally{};
                for (RowSink* sink : sinks) {
                  sink->Header(heading);
                  for (std::size_t at = 0; at < records.size(); at += kCallerRecordBytes) {
                    auto record = std::make_unique<CallerRecord>();
                    std::memcpy(record->bytes, records.data() + at, kCallerRecordBytes);
                    sink->Row(*record);
                  }
                  sink->Statistics({.tally = &tally});
                }
                for (OutputFile* out : {&WebCopyOutput(), &JsonCopyOutput()}) {
                  ASSERT_EQ(CommitReplacement(FinishOutput(*out)), 0);
                }
              }),
              0);
    pc::CloseAllFiles();
    const std::vector<std::string> rows = RowLines(ReadFile("R.html"), ReadFile("R.json"));
    EXPECT_EQ(rows.size(), 2 * (records.size() / kCallerRecordBytes));
    EXPECT_EQ(rows, RowLines(read.html, read.json));
  }
}

// Each of the 32 codes in a slot shows its colour (a blinking one steady); a value that is no
// code keeps the colour of the switch before it, as on a caller's terminal.
TEST_F(WebOutputsTest, ColourCodesAsThePageShowsThem) {
  for (int code = 0; code < 32; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(WebColour(code), kVga[code % 16]);
    ReportColours colours = kDefaultReportColours;
    colours.NameColour = static_cast<std::int16_t>(code);
    colours.TotalColour = static_cast<std::int16_t>(31 - code);
    Outputs out = Generate(Record({}), colours);
    ASSERT_EQ(out.exitCode, 0);
    EXPECT_EQ(ClassOf(out.html, "User Name"), code % 16);
    EXPECT_EQ(ClassOf(out.html, "Total Callers"), (31 - code) % 16);
    std::string rule = ".c" + std::to_string(code % 16) + "{color:" + kVga[code % 16] + "}";
    EXPECT_NE(out.html.find(rule), std::string::npos) << rule;
  }
  for (std::int16_t value : {-3, 32, 99, 100}) {
    SCOPED_TRACE(value);
    ReportColours colours = kDefaultReportColours;
    colours.NameColour = value;    // keeps the line number's light red
    colours.HeaderColour = value;  // keeps the double rule's white
    Outputs out = Generate(Record({}), colours);
    EXPECT_EQ(ClassOf(out.html, "User Name"), 12);
    EXPECT_EQ(ClassOf(out.html, " Line "), 15);
  }
  // The title's colour is fixed.
  Outputs out = Generate("");
  EXPECT_EQ(ClassOf(out.html, "Morvex Software"), 14);
}

TEST_F(WebOutputsTest, PageIsSelfContained) {
  Outputs out = Generate(Record({}));
  const std::string& html = out.html;
  EXPECT_EQ(html.substr(0, 32), "<!DOCTYPE html>\n<html lang=\"en\">");
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos);
  EXPECT_NE(html.find("<title>Morvex Software Quorlister Generator v1.0</title>"),
            std::string::npos);
  EXPECT_NE(html.find("background:#000"), std::string::npos);
  EXPECT_NE(html.find("monospace"), std::string::npos);
  EXPECT_NE(html.find("overflow-x:auto"), std::string::npos);
  for (const char* outside : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(html.substr(html.size() - 26), "</footer>\n</body>\n</html>\n");
}

// The callers' data as stored: a name past the bulletin's 25 columns whole, a length byte that
// runs into the handle giving the name's first 35 characters and no handle; the count entries
// adding up to the total, with one for the speeds that have no line.
TEST_F(WebOutputsTest, JsonByteForByte) {
  const std::string kLong = "Bartholomew Fitzgerald-Montgomery";  // 33 characters
  const std::string kOverlong = std::string(30, 'N') + std::string(20, 'h');
  const std::string callers =
      Record({.line = 7, .name = "Quote \"Q\" Back\\", .location = "Oslo", .handle = "QB"}) +
      Record({.line = 2, .name = "Hidden", .attribute = 1}) +
      Record({.line = 255,
              .name = "Ann",
              .location = "",
              .speed = 33600,
              .logOn = "9:05",
              .logOff = "09:30"}) +
      Record({.line = 4, .name = kLong, .speed = 2400, .handle = "Barty"}) +
      Record({.line = 5, .name = kOverlong, .speed = 2400});
  script::Settings settings;
  settings.dateTime = {2024, 3, 9, 7, 5, 0, -330};
  Outputs out = Generate(callers, kDefaultReportColours, settings);
  ASSERT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.json,
            "{\n"
            "  \"format\": 2,\n"
            "  \"title\": \"Morvex Software Quorlister Generator v1.0\",\n"
            "  \"time\": \"2024-03-09T07:05:00-05:30\",\n"
            "  \"callers\": [\n"
            "    {\"line\": 7, \"name\": \"Quote \\\"Q\\\" Back\\\\\", \"handle\": \"QB\", "
            "\"speed\": 14400, \"location\": \"Oslo\", \"logOn\": \"00:46\", "
            "\"logOff\": \"01:03\"},\n"
            "    {\"line\": 255, \"name\": \"Ann\", \"handle\": \"\", \"speed\": 33600, "
            "\"location\": \"\", \"logOn\": \"9:05\", \"logOff\": \"09:30\"},\n"
            "    {\"line\": 4, \"name\": \"" +
                kLong +
                "\", \"handle\": \"Barty\", "
                "\"speed\": 2400, \"location\": \"SomeWhere\", \"logOn\": \"00:46\", "
                "\"logOff\": \"01:03\"},\n"
                "    {\"line\": 5, \"name\": \"" +
                kOverlong.substr(0, 35) +
                "\", \"handle\": \"\", "
                "\"speed\": 2400, \"location\": \"SomeWhere\", \"logOn\": \"00:46\", "
                "\"logOff\": \"01:03\"}\n"
                "  ],\n"
                "  \"speeds\": [\n"
                "    {\"speed\": 2400, \"callers\": 2},\n"
                "    {\"speed\": 14400, \"callers\": 1},\n"
                "    {\"speed\": null, \"callers\": 1}\n"
                "  ],\n"
                "  \"total\": 4\n"
                "}\n");

  // An empty caller file: empty lists, a total of 0; the time in the host's offset.
  settings.dateTime = {1999, 12, 31, 23, 59, 59, 0};
  out = Generate("", kDefaultReportColours, settings);
  ASSERT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.json,
            "{\n"
            "  \"format\": 2,\n"
            "  \"title\": \"Morvex Software Quorlister Generator v1.0\",\n"
            "  \"time\": \"1999-12-31T23:59:59+00:00\",\n"
            "  \"callers\": [],\n"
            "  \"speeds\": [],\n"
            "  \"total\": 0\n"
            "}\n");
  EXPECT_EQ(PageText(out.html), PlainAsUtf8(out.plain));
  settings.dateTime = {2031, 1, 2, 3, 4, 5, 765};
  EXPECT_NE(Generate("", kDefaultReportColours, settings).json.find("2031-01-02T03:04:05+12:45"),
            std::string::npos);
}

// Through the command line: the options shape every output alike, the reports' bytes are those
// of a run without the other outputs, and each output gets its status line.
TEST(WebOutputs, OptionsApplyToEveryOutputAndTheReportsStayAsTheyAre) {
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--last=3"}, {"--exclude=second caller", "--all-speeds", "--title=Board"}};
  for (const std::vector<std::string>& options : optionSets) {
    SCOPED_TRACE(options.empty() ? "no option" : options[0]);
    Bbs bbs;
    std::string callers;
    for (int i = 0; i < 5; ++i) {
      callers += Record({.line = static_cast<std::uint8_t>(i),
                         .name = "Caller " + std::to_string(i),
                         .speed = static_cast<std::uint16_t>(i == 3 ? 31200 : 2400)});
    }
    callers += Record({.line = 9, .name = "Second Caller"});
    WriteFile(bbs.bbs + "/lastcall.bbs", callers);

    script::Settings settings = bbs.settings;
    settings.params.insert(settings.params.end(), options.begin(), options.end());
    ASSERT_EQ(RunMain(settings), 0);
    const std::string ansi = ReadFile(bbs.out + "/lc.ANS"), plain = ReadFile(bbs.out + "/lc.ASC");

    settings.params.insert(settings.params.end(),
                           {"--html", bbs.out + "/page.html", "--json=" + bbs.out + "/feed.json"});
    ASSERT_EQ(RunMain(settings), 0);
    EXPECT_EQ(ReadFile(bbs.out + "/lc.ANS"), ansi);
    EXPECT_EQ(ReadFile(bbs.out + "/lc.ASC"), plain);
    const std::string html = ReadFile(bbs.out + "/page.html");
    const std::string json = ReadFile(bbs.out + "/feed.json");
    EXPECT_EQ(PageText(html), PlainAsUtf8(plain));
    std::vector<std::string> lines = Lines(plain);
    int rows = 0;
    for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i, ++rows) {
      std::string name = lines[i].substr(6, 25);
      name.erase(name.find_last_not_of(' ') + 1);
      EXPECT_NE(json.find("\"name\": \"" + name + "\""), std::string::npos) << name;
    }
    std::size_t objects = 0;
    for (std::size_t at = json.find("{\"line\""); at != std::string::npos;
         at = json.find("{\"line\"", at + 1)) {
      ++objects;
    }
    EXPECT_EQ(objects, static_cast<std::size_t>(rows));
    EXPECT_NE(json.find("\"total\": " + std::to_string(rows) + "\n"), std::string::npos);

    std::vector<Row> status = {
        Item("Writing [", bbs.out + "/lc.ANS"), Item("Writing [", bbs.out + "/lc.ASC"),
        Item("Writing [", bbs.out + "/page.html"), Item("Writing [", bbs.out + "/feed.json"),
        Status("Quorlist v1.0 finished.")};
    for (std::size_t i = 0; i < status.size(); ++i)
      ExpectRow(9 + 2 * static_cast<int>(i), status[i]);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bbs.out)) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"lc.ANS", "lc.ASC", "page.html", "feed.json"}));
  }
}

// A target that would land on another file of the run is refused before anything is touched:
// the two others alike, either and a report, either and what the run reads (lastcall.bbs,
// QUORL.CFG) or the lock file of a directory it writes in, however the name is spelt (its case
// where the name exists, "." and ".." and doubled separators, a directory link, a path from
// the current directory, on Windows a trailing dot or space); a report through a link too.
TEST(WebOutputs, TargetsThatMeetAreUsageErrors) {
  struct Case {
    std::vector<std::string> params;  // "@" for the report directory, "%" for the BBS's root
    std::string said;
    bool link = false;  // through a symbolic link: where the file system has them for users
    std::string base = "@/lc";
  };
  const std::string sep = kAppended;
  const Case cases[] = {
      {{"--html=@/lc.ANS"}, "QUORL: --html names the report @/lc.ANS; see QUORL --help\n"},
      {{"--json", "@/lc.ans"}, "QUORL: --json names the report @/lc.ANS"},
      {{"--html=@/./lc.ANS"}, "QUORL: --html names the report @/lc.ANS"},
      {{"--html=@//lc.ANS"}, "QUORL: --html names the report @/lc.ANS"},
      {{"--html=@/../out/lc.ASC"}, "QUORL: --html names the report @/lc.ASC"},
      {{"--json=out/lc.ANS"}, "QUORL: --json names the report @/lc.ANS"},  // from "%"
      {{"--html=@/same", "--json=@/same"}, "QUORL: --html and --json name the same file"},
      {{"--html=@/same", "--json=@/./same"}, "QUORL: --html and --json name the same file"},
      {{"--html=@/Same", "--json=@/same"}, "QUORL: --html and --json name the same file"},
      {{"--json=%/bbs/lastcall.bbs"},
       "QUORL: --json names the caller file %/bbs" + sep + "lastcall.bbs"},
      {{"--json=%/bbs/LASTCALL.BBS"},
       "QUORL: --json names the caller file %/bbs" + sep + "lastcall.bbs"},
      {{"--html=%/bin/QUORL.CFG"}, "QUORL: --html names the colour file %/bin/QUORL.CFG"},
      {{"--json=@/.quorl-lock"}, "QUORL: --json names the lock file @/.quorl-lock"},
#ifdef _WIN32
      {{"--html=@\\.\\lc.ANS"}, "QUORL: --html names the report @/lc.ANS"},
      {{"--html=@/lc.ANS."}, "QUORL: --html names the report @/lc.ANS"},
      {{"--html=@/lc.ANS "}, "QUORL: --html names the report @/lc.ANS"},
      {{"--html=@/LC.asc"}, "QUORL: --html names the report @/lc.ASC"},
      {{"--json=@/.QUORL-LOCK"}, "QUORL: --json names the lock file @/.quorl-lock"},
#endif
      {{"--html=@/link.html"}, "QUORL: --html names the report @/lc.ANS", true},
      {{"--json=@/report-link"}, "QUORL: --json names the report @/lc.ASC", true},
      {{"--html=@/here/lc.ANS"}, "QUORL: --html names the report @/lc.ANS", true},
      {{}, "QUORL: the report @/cfg.ANS names the colour file %/bin/QUORL.CFG", true, "@/cfg"},
      {{"--html="}, "QUORL: --html : wants a file name"},
      {{"--json"}, "QUORL: --json needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Bbs bbs;
    auto at = [&](std::string s) {
      for (std::size_t i = s.find('@'); i != std::string::npos; i = s.find('@', i)) {
        s.replace(i, 1, bbs.out);
      }
      for (std::size_t i = s.find('%'); i != std::string::npos; i = s.find('%', i)) {
        s.replace(i, 1, bbs.root);
      }
      return s;
    };
    WriteFile(bbs.out + "/lc.ANS", "old ANSI bulletin\r\n");
    WriteFile(bbs.out + "/Same", "a page");
#ifdef _WIN32
    if (c.link) continue;  // a user's links need privileges there
#else
    std::filesystem::create_symlink("lc.ANS", bbs.out + "/link.html");
    std::filesystem::create_symlink(bbs.out + "/lc.ASC", bbs.out + "/report-link");
    std::filesystem::create_directory_symlink(".", bbs.out + "/here");
    std::filesystem::create_symlink(bbs.bin + "/QUORL.CFG", bbs.out + "/cfg.ANS");
#endif
    auto before = Snapshot(bbs.dir.path());
    script::Settings settings = bbs.settings;
    settings.params = {at(c.base)};
    for (const std::string& p : c.params) settings.params.push_back(at(p));
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(bbs.root.c_str()), 0);
    EXPECT_EQ(RunMain(settings), 64);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(script::StandardError().substr(0, at(c.said).size()), at(c.said));
    ExpectNoScreen();
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
  }
  // Names that only look alike are files of their own: nothing refused.
  for (const std::vector<std::string>& params : std::vector<std::vector<std::string>>{
           {"--html=@/lc.ANS.html"}, {"--html=@/a", "--json=@/b"}, {"--json=@/quorl-lock"}}) {
    Bbs bbs;
    script::Settings settings = bbs.settings;
    for (std::string p : params) {
      p.replace(p.find('@'), 1, bbs.out);
      settings.params.push_back(p);
    }
    EXPECT_EQ(RunMain(settings), 0) << params[0];
    EXPECT_EQ(script::StandardError(), "");
  }
}

// The callers' bulletin does not hang on the web copy or the JSON: a failure of either keeps
// that file as it was and is shown in the run-time error's form, the reports are in place and
// the other output is still tried; the run ends with the first failure's number. A failure of
// the reports ends the run before anything is put in place. Nothing else is left behind.
TEST_F(WebOutputsTest, AFailedOutputKeepsItsPreviousFileAlone) {
  std::string tenCallers;
  for (int i = 0; i < 10; ++i) tenCallers += Record({});
  const std::string names[] = {"Q.ANS", "Q.ASC", "Q.html", "Q.json"};
  struct Case {
    const char* what;
    void (*fault)();
    int exitCode;
    std::vector<std::string> screen;  // from row 1 on, an empty row after each
    std::set<std::string> kept;       // the files that still hold yesterday's bytes
  } cases[] = {
      {"the web copy refused",
       [] { script::FailFileOp(pc::FileOp::CreateNew, "Q.html", 5); },
       5,
       {"Runtime error 005 at WriteWebCopy [Q.html]."},
       {"Q.html"}},
      {"the JSON's write fails",
       [] { script::FailFileOp(pc::FileOp::Write, "Q.json", pc::kDiskWriteError); },
       101,
       {"Runtime error 101 at WriteJson [Q.json]."},
       {"Q.json"}},
      {"the web copy's close fails",
       [] { script::FailFileOp(pc::FileOp::Close, "Q.html", pc::kDiskWriteError); },
       101,
       {"Runtime error 101 at CloseWebCopy [Q.html]."},
       {"Q.html"}},
      {"the JSON's rename refused",
       [] { script::FailFileOp(pc::FileOp::Rename, "Q.json", pc::kAccessDenied); },
       5,
       {"Runtime error 005 at CloseJson [Q.json]."},
       {"Q.json"}},
      {"both fail: the first one's number",
       [] {
         script::FailFileOp(pc::FileOp::CreateNew, "Q.html", pc::kWriteProtected);
         script::FailFileOp(pc::FileOp::Rename, "Q.json", pc::kAccessDenied);
       },
       150,
       {"Runtime error 150 at WriteWebCopy [Q.html].", "Runtime error 005 at CloseJson [Q.json]."},
       {"Q.html", "Q.json"}},
      {"the reports' rename refused: nothing in place",
       [] { script::FailFileOp(pc::FileOp::Rename, "Q.ASC", pc::kAccessDenied); },
       5,
       {"Runtime error 005 at CloseReports [Q.ASC]."},
       {"Q.ANS", "Q.ASC", "Q.html", "Q.json"}},
  };
  const Outputs fresh = Generate(tenCallers);
  ASSERT_EQ(fresh.exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : names) WriteFile(name, "yesterday's " + name);
    Outputs out = Generate(tenCallers, kDefaultReportColours, {}, c.fault);
    EXPECT_EQ(out.exitCode, c.exitCode);
    for (std::size_t i = 0; i < c.screen.size(); ++i) {
      EXPECT_EQ(script::RowTextTrimmed(1 + 2 * static_cast<int>(i)), c.screen[i]);
    }
    EXPECT_EQ(script::RowTextTrimmed(1 + 2 * static_cast<int>(c.screen.size())), "");
    const std::string now[] = {out.ansi, out.plain, out.html, out.json};
    const std::string fresher[] = {fresh.ansi, fresh.plain, fresh.html, fresh.json};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(names[i]);
      if (c.kept.count(names[i])) {
        EXPECT_EQ(now[i], "yesterday's " + names[i]);
      } else if (names[i] == "Q.json") {
        EXPECT_EQ(now[i].size(), fresher[i].size());  // its time of the run differs
      } else {
        EXPECT_EQ(now[i], fresher[i]);
      }
    }
    EXPECT_EQ(dir.Names(),
              (std::set<std::string>{"Q.ANS", "Q.ASC", "Q.html", "Q.json", "lastcall.bbs"}));
  }
}

#ifndef _WIN32
// A web copy or JSON reached through another user's link, among its directories or at its end,
// is refused as the reports are: the link named with its owner, check 5's line for that file,
// nothing written anywhere.
TEST(WebOutputs, AnotherUsersLinkOnTheWayIsRefusedBeforeAnythingIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's links";
  struct Case {
    std::string option, link, item;
  } cases[] = {
      {"--html=%/www/page.html", "%/www", "%/www/page.html"},
      {"--json=%/out/feed.json", "%/out/feed.json", "%/out/feed.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Bbs bbs;
    auto at = [&](std::string s) {
      for (std::size_t i = s.find('%'); i != std::string::npos; i = s.find('%', i)) {
        s.replace(i, 1, bbs.root);
      }
      return s;
    };
    std::filesystem::create_directories(bbs.root + "/secret");
    ::chmod((bbs.root + "/secret").c_str(), 0700);
    for (const char* name : {"/www", "/out/feed.json"}) {
      std::string link = bbs.root + name;
      ASSERT_EQ(::symlink((bbs.root + "/secret" + (name[1] == 'w' ? "" : "/feed.json")).c_str(),
                          link.c_str()),
                0);
      ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
    }
    auto before = Snapshot(bbs.dir.path());
    script::Settings settings = bbs.settings;
    settings.params.push_back(at(c.option));
    EXPECT_EQ(RunMain(settings), 0);
    ExpectRow(5, Item("Link of user 1234 not followed [", at(c.link)));
    ExpectRow(7, Item("Unable to create [", at(c.item)));
    EXPECT_EQ(Snapshot(bbs.dir.path()), before);
    settings.params.push_back("--strict");
    EXPECT_EQ(RunMain(settings), 1);
  }
}
#endif

}  // namespace

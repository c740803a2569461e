// The bulletin where it is seen, through the real command line on the scripted machine: --rows
// fits a caller's screen with the prompt below (counted in the .ANS's line ends, however many
// count lines the callers need), --columns=40 a 40-column terminal, --handles the callers'
// handles; the web copy's time, footer and rules, and the JSON's callers with --json-all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/run_fixture.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

struct Outputs {
  int exitCode = -1;
  std::string ansi, plain, html, json;
};

// One run over `records` with `options` (and the web copy and JSON with `web`), at a fixed
// time; QUORL.CFG holds `config`.
Outputs Generate(const std::string& records, const std::vector<std::string>& options,
                 bool web = false, const std::string& config = kDefaultConfig) {
  Bbs bbs;
  WriteFile(bbs.bin + "/QUORL.CFG", config);
  WriteFile(bbs.bbs + "/lastcall.bbs", records);
  script::Settings settings = bbs.settings;
  settings.dateTime = {2027, 1, 3, 21, 48, 5, 60};
  settings.params.insert(settings.params.end(), options.begin(), options.end());
  if (web) {
    settings.params.push_back("--html=" + bbs.out + "/page.html");
    settings.params.push_back("--json=" + bbs.out + "/feed.json");
  }
  Outputs out;
  out.exitCode = RunMain(settings);
  out.ansi = ReadFile(bbs.out + "/lc.ANS");
  out.plain = ReadFile(bbs.out + "/lc.ASC");
  if (web) {
    out.html = ReadFile(bbs.out + "/page.html");
    out.json = ReadFile(bbs.out + "/feed.json");
  }
  return out;
}

std::size_t LineEnds(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++n;
  return n;
}

// The rows of a plain report: the lines between the single rule and the first empty line.
std::vector<std::string> RowsOf(const std::string& plain) {
  std::vector<std::string> lines = Lines(plain), rows;
  for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(lines[i]);
  return rows;
}

// Both reports alike, every line within `most` columns (code page 437: a byte a column).
void ExpectLinesWithin(const Outputs& out, std::size_t most) {
  EXPECT_EQ(WithoutSequences(out.ansi), out.plain);
  for (const std::string& line : Lines(out.plain)) {
    EXPECT_LE(line.size(), most) << "'" << line << "'";
  }
}

std::vector<std::string> With(std::vector<std::string> options, const std::string& more) {
  options.push_back(more);
  return options;
}

// 40 callers, the newest last; caller i at the i-th of the first `speeds` of these: the
// table's 17, then 13 outside it.
std::string CallersAtSpeeds(int speeds) {
  static const std::uint16_t kSpeeds[30] = {300,   1200,  2400,  4800,  7200,  9600,  12000, 14400,
                                            16800, 19200, 21600, 24000, 26400, 28800, 38400, 57600,
                                            64000, 31200, 33600, 115,   40000, 50000, 11520, 65535,
                                            1,     110,   600,   56000, 45000, 20000};
  std::string records;
  for (int i = 0; i < 40; ++i) {
    records += Record({.line = static_cast<std::uint8_t>(i % 4),
                       .name = "Caller " + std::to_string(i),
                       .speed = kSpeeds[i % speeds]});
  }
  return records;
}

// The newest callers that fit: the .ANS's line ends leave row N for the prompt, and one more
// caller (the same bulletin with --last one higher) would not; with --last the fewer win. For
// 1 to 30 speeds (so 0 to 30 count lines), wide and 40 columns, with and without every speed.
TEST(BulletinForms, RowsFitTheScreenWithThePromptBelow) {
  const std::vector<std::vector<std::string>> variants = {
      {}, {"--all-speeds"}, {"--columns=40"}, {"--columns=40", "--all-speeds"}, {"--last=6"}};
  for (int speeds = 1; speeds <= 30; ++speeds) {
    const std::string records = CallersAtSpeeds(speeds);
    for (int screen : {11, 12, 25, 43, 200}) {
      for (const std::vector<std::string>& variant : variants) {
        const bool narrow =
            std::find(variant.begin(), variant.end(), "--columns=40") != variant.end();
        SCOPED_TRACE(std::to_string(speeds) + " speeds, " + std::to_string(screen) + " rows, " +
                     (variant.empty() ? "" : variant[0]) +
                     (variant.size() > 1 ? " " + variant[1] : ""));
        Outputs out = Generate(records, With(variant, "--rows=" + std::to_string(screen)));
        ASSERT_EQ(out.exitCode, 0);
        ExpectLinesWithin(out, narrow ? 38 : 79);
        EXPECT_LE(LineEnds(out.ansi), static_cast<std::size_t>(screen - 1));
        const std::vector<std::string> rows = RowsOf(out.plain);
        // The newest, in file order.
        for (std::size_t i = 0; i < rows.size(); ++i) {
          const std::string name = "Caller " + std::to_string(40 - rows.size() + i);
          EXPECT_EQ(rows[i].substr(6, name.size()), name);
        }
        const bool last = variant == std::vector<std::string>{"--last=6"};
        if (last) {
          EXPECT_LE(rows.size(), 6u);
        }
        if (rows.size() == 40 || (last && rows.size() == 6)) continue;
        std::vector<std::string> more = variant;
        more.erase(std::remove(more.begin(), more.end(), "--last=6"), more.end());
        Outputs bigger = Generate(records, With(more, "--last=" + std::to_string(rows.size() + 1)));
        EXPECT_GT(LineEnds(bigger.ansi), static_cast<std::size_t>(screen - 1))
            << "one more caller would have fitted";
      }
    }
  }
}

// Without a caller the .ANS has 9 line ends: it always fits the fewest rows taken, and so does
// one caller whose speed has no count line.
TEST(BulletinForms, TheFewestRowsHoldTheBulletinWithoutCallers) {
  Outputs out = Generate("", {"--rows=11"});
  ASSERT_EQ(out.exitCode, 0);
  EXPECT_EQ(LineEnds(out.ansi), 9u);
  out = Generate(Record({.speed = 31200}) + Record({.speed = 2400}) + Record({.speed = 31200}),
                 {"--rows=11"});
  EXPECT_EQ(RowsOf(out.plain).size(), 1u);
  EXPECT_EQ(LineEnds(out.ansi), 10u);
}

const std::string kCfgTimeUnknown(
    "\x0F\x00\x07\x00\x0C\x00\x0B\x00\x0A\x00\x09\x00\x63\x00\x0E\x00\x0F\x00", 18);

// The 40-column bulletin byte for byte: its own title and rules, line, name (20 columns), speed
// and log-on time, the counts two to a line in the order of the wide bulletin's lines, the
// total; each row's four switches in the slots' colours.
TEST(BulletinForms, FortyColumnsByteForByte) {
  const std::string records =
      Record({.line = 1, .name = "Marta Kowalczyk-Wisniewska", .speed = 28800}) +
      Record({.line = 12, .name = "Jens", .speed = 2400, .logOn = "7:40"}) +
      Record({.line = 255, .name = "Rosa", .speed = 33600}) +
      Record({.line = 3, .name = "Tom", .speed = 300});
  Outputs out = Generate(records, {"--columns=40", "--all-speeds"});
  ASSERT_EQ(out.exitCode, 0);
  const std::string kDouble(38, '\xCD'), kSingle(38, '\xC4');
  EXPECT_EQ(out.plain, "   Morvex Quorlister Generator v1.0\r\n" + kDouble + "\r\n" +
                           " Line Name                 Speed LogOn\r\n" + kSingle + "\r\n" +
                           " 1    Marta Kowalczyk-Wisn 28800 00:46\r\n"
                           " 12   Jens                  2400 7:40\r\n"
                           " 255  Rosa                 33600 00:46\r\n"
                           " 3    Tom                    300 00:46\r\n"
                           "\r\n"
                           "\r\n"
                           "   300 Bps :   1    2400 Bps :   1\r\n"
                           " 28800 Bps :   1   33600 Bps :   1\r\n"
                           "\r\n"
                           "               Total Callers :   4\r\n");
  ExpectLinesWithin(out, 38);
  const std::vector<std::string> ansi = Lines(out.ansi);
  ASSERT_EQ(ansi.size(), 15u);
  EXPECT_EQ(ansi[5],
            "\x1b[1;31;40m 1    \x1b[1;36;40mMarta Kowalczyk-Wisn \x1b[1;32;40m28800 "
            "\x1b[0;37;40m00:46");
  // An odd count: the last alone on its line; a long title cut to the 38 columns.
  out = Generate(records.substr(0, 3 * 118),
                 {"--columns=40", "--all-speeds", "--title=" + std::string(50, 'T')});
  std::vector<std::string> lines = Lines(out.plain);
  EXPECT_EQ(lines[0], std::string(38, 'T'));
  EXPECT_EQ(lines[9], "  2400 Bps :   1   28800 Bps :   1");
  EXPECT_EQ(lines[10], " 33600 Bps :   1");
  EXPECT_EQ(lines[12], "               Total Callers :   3");
  EXPECT_EQ(lines.size(), 13u);
  // A time whose colour is no code repeats the colour before it: the speed's, here, as the
  // 40-column row has no location.
  out = Generate(records, {"--columns=40"}, false, kCfgTimeUnknown);
  EXPECT_EQ(Lines(out.ansi)[5].substr(Lines(out.ansi)[5].find("28800 ")),
            "28800 \x1b[1;32;40m00:46");
}

// Counts of many digits never push a 40-column line past 39 columns: such a pair goes one to a
// line.
TEST(BulletinForms, FortyColumnsWithHugeCounts) {
  std::string records;
  for (int i = 0; i < 100000; ++i) records += Record({.speed = 2400});
  for (int i = 0; i < 100000; ++i) records += Record({.speed = 9600});
  Outputs all = Generate(records, {"--columns=40"});
  ASSERT_EQ(all.exitCode, 0);
  ExpectLinesWithin(all, 39);
  std::vector<std::string> lines = Lines(all.plain);
  EXPECT_EQ(lines[lines.size() - 4], "  2400 Bps : 100000");
  EXPECT_EQ(lines[lines.size() - 3], "  9600 Bps : 100000");
  EXPECT_EQ(lines.back(), "               Total Callers : 200000");
}

// A row shows the handle where the record has one; else the name. The handle is cut to the
// name's columns; a name that runs into the handle's bytes leaves no handle.
TEST(BulletinForms, HandlesWhereTheRecordHasOne) {
  struct Case {
    Caller caller;
    std::string wide, narrow;  // the name columns
  };
  const Case cases[] = {
      {{.name = "Carl Dee", .handle = "Zorro"}, "Zorro", "Zorro"},
      {{.name = "Anna Berg"}, "Anna Berg", "Anna Berg"},
      {{.name = "Dora Ek", .handle = "   "}, "Dora Ek", "Dora Ek"},
      {{.name = "Eve", .handle = "\x01\x02"}, "Eve", "Eve"},
      {{.name = "Fay", .handle = std::string(30, 'h')}, std::string(25, 'h'), std::string(20, 'h')},
      {{.name = std::string(40, 'L'), .handle = ""}, std::string(25, 'L'), std::string(20, 'L')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide);
    std::string record = Record(c.caller);
    for (bool narrow : {false, true}) {
      std::vector<std::string> options = {"--handles"};
      if (narrow) options.push_back("--columns=40");
      Outputs out = Generate(record, options, true);
      ASSERT_EQ(out.exitCode, 0);
      const std::string& name = narrow ? c.narrow : c.wide;
      std::string shown = RowsOf(out.plain).at(0).substr(6, narrow ? 20 : 25);
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, name);
      EXPECT_NE(out.html.find(">" + name), std::string::npos);
    }
  }
  // The JSON carries both, whatever the rows show; --exclude still matches either.
  Outputs out = Generate(Record({.name = "Carl Dee", .handle = "Zorro"}) +
                             Record({.name = "Anna Berg", .handle = "Sysop"}),
                         {"--handles", "--exclude=sysop"}, true);
  EXPECT_EQ(RowsOf(out.plain).size(), 1u);
  EXPECT_NE(out.json.find("\"name\": \"Carl Dee\", \"handle\": \"Zorro\""), std::string::npos);
  EXPECT_EQ(out.json.find("Anna"), std::string::npos);
}

// The page under the bulletin: the run's time to the minute (the JSON's, without seconds and
// offset) and the sysop's line escaped, control bytes as spaces; the two rules hidden from
// assistive technology; each row's groups in spans of their own, the reports' texts.
TEST(BulletinForms, WebCopyTimeFooterAndRules) {
  const std::string records =
      Record({.line = 1, .name = "Ann"}) + Record({.line = 2, .name = "Bo"});
  Outputs out = Generate(records, {"--html-footer=<b>Call & \"see\"</b>\ttoday"}, true);
  ASSERT_EQ(out.exitCode, 0);
  const std::string& html = out.html;
  EXPECT_NE(out.json.find("\"time\": \"2027-01-03T21:48:05+01:00\""), std::string::npos);
  EXPECT_NE(html.find("</main>\n<footer>\n<p><time datetime=\"2027-01-03T21:48\">2027-01-03 "
                      "21:48</time></p>\n<p>&lt;b&gt;Call &amp; &quot;see&quot;&lt;/b&gt; "
                      "today</p>\n</footer>\n"),
            std::string::npos);
  // Only the two rules are hidden, each whole.
  std::size_t hidden = 0;
  for (std::size_t at = html.find("aria-hidden"); at != std::string::npos;
       at = html.find("aria-hidden", at + 1))
    ++hidden;
  EXPECT_EQ(hidden, 2u);
  std::string doubleRule, singleRule;
  for (int i = 0; i < 76; ++i) {
    doubleRule += "\xE2\x95\x90";
    singleRule += "\xE2\x94\x80";
  }
  for (const std::string& rule : {doubleRule, singleRule}) {
    EXPECT_NE(html.find("<div class=\"u\" aria-hidden=\"true\"><span class=\"c15\">" + rule +
                        "</span></div>"),
              std::string::npos);
  }
  EXPECT_NE(
      html.find("<div class=\"r\"><span class=\"c12\"> 1    </span><span class=\"c11\">Ann" +
                std::string(23, ' ') +
                "</span><span class=\"c10\">14400 </span><span "
                "class=\"c9\">SomeWhere" +
                std::string(17, ' ') +
                "</span><span class=\"c7\">00:46 </span><span class=\"c7\">01:03</span></div>"),
      std::string::npos);
  // Without the footer, only the time.
  out = Generate(records, {}, true);
  EXPECT_NE(out.html.find("2027-01-03 21:48</time></p>\n</footer>"), std::string::npos);
  // The 40-column bulletin's lines on the page, and its rows' four groups.
  out = Generate(records, {"--columns=40"}, true);
  EXPECT_NE(out.html.find("<span class=\"c10\">14400 </span><span class=\"c7\">00:46</span></div>"),
            std::string::npos);
  EXPECT_NE(out.html.find("<title>Morvex Software Quorlister Generator v1.0</title>"),
            std::string::npos);
}

// With --json-all the JSON lists every caller the file shows, each marked as the bulletin lists
// it or not (hidden and left-out ones are not there), in file order, whatever --last and --rows
// keep; the counts and the total are the bulletin's. Other options leave the JSON as it is.
TEST(BulletinForms, JsonEveryCallerMarked) {
  std::string records;
  for (int i = 0; i < 30; ++i) {
    records += Record({.line = static_cast<std::uint8_t>(i),
                       .name = i == 3 ? "Sysop" : "Caller " + std::to_string(i),
                       .speed = static_cast<std::uint16_t>(i % 3 == 0 ? 31200 : 38400),
                       .attribute = static_cast<std::uint8_t>(i == 4 ? 1 : 0)});
  }
  struct Case {
    std::vector<std::string> options;
    std::size_t listed;
  };
  const Case cases[] = {{{"--last=5"}, 5},
                        {{"--rows=20"}, 9},
                        {{"--rows=20", "--last=3"}, 3},
                        {{}, 28},
                        {{"--all-speeds", "--last=4"}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "" : c.options[0]);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--exclude=sysop", "--json-all"});
    Outputs out = Generate(records, options, true);
    ASSERT_EQ(out.exitCode, 0);
    const std::vector<std::string> rows = RowsOf(out.plain);
    ASSERT_EQ(rows.size(), c.listed);
    std::vector<std::string> objects;
    for (std::size_t at = out.json.find("{\"line\""); at != std::string::npos;
         at = out.json.find("{\"line\"", at + 1)) {
      objects.push_back(out.json.substr(at, out.json.find('}', at) - at + 1));
    }
    ASSERT_EQ(objects.size(), 28u);
    std::size_t i = 0;
    for (int caller = 0; caller < 30; ++caller) {
      if (caller == 3 || caller == 4) continue;
      const bool listed = i >= 28 - c.listed;
      EXPECT_NE(objects[i].find("\"name\": \"Caller " + std::to_string(caller) + "\""),
                std::string::npos)
          << objects[i];
      EXPECT_NE(objects[i].find(listed ? "\"listed\": true}" : "\"listed\": false}"),
                std::string::npos)
          << objects[i];
      ++i;
    }
    EXPECT_NE(out.json.find("\"total\": " + std::to_string(c.listed) + "\n"), std::string::npos);
  }
  // Numeric order with every speed; the JSON of the 40-column bulletin, or with handles, is that
  // of the usual one.
  Outputs usual = Generate(records, {"--all-speeds"}, true);
  EXPECT_NE(usual.json.find("{\"speed\": 31200, \"callers\": 10},\n    {\"speed\": 38400, "
                            "\"callers\": 19}\n  ]"),
            std::string::npos);
  EXPECT_EQ(Generate(records, {"--all-speeds", "--columns=40", "--handles"}, true).json,
            usual.json);
}

}  // namespace

// --merge-within through the real command line: which records of a caller become one row (within,
// at and past the limit, across midnight, times that are no times of day), where the row stands
// and what it shows, with other callers in between, with --last, --exclude and --label; the
// counts count rows; a caller's earlier row is looked for in a bounded window of rows.
#include "generator/caller_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/output_text.h"
#include "generator/run_fixture.h"

namespace {

using namespace run_test;
namespace script = pc::script;

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// A row of the plain report as "line name speed location logOn-logOff".
std::string RowOf(const std::string& line) {
  std::string times = line.substr(64);
  std::size_t space = times.find(' ');
  return Trimmed(line.substr(1, 4)) + " " + Trimmed(line.substr(6, 25)) + " " +
         Trimmed(line.substr(32, 5)) + " " + Trimmed(line.substr(38, 25)) + " " +
         times.substr(0, space) + "-" + times.substr(space + 1);
}

std::vector<std::string> RowsOf(const Outputs& out) {
  std::vector<std::string> rows;
  for (std::size_t i = 4; i < out.lines.size() && !out.lines[i].empty(); ++i) {
    rows.push_back(RowOf(out.lines[i]));
  }
  return rows;
}

// A call of `name` on line 1 from A at 14400.
std::string Call(const std::string& name, const std::string& on, const std::string& off,
                 std::uint8_t line = 1, std::uint16_t speed = 14400,
                 const std::string& location = "A") {
  return Record({.line = line,
                 .name = name,
                 .location = location,
                 .speed = speed,
                 .logOn = on,
                 .logOff = off});
}

TEST(CallerMerge, ACallersRecordsCloseTogetherAreOneRowInTheNewestsPlace) {
  struct Case {
    const char* what;
    std::string records;
    std::vector<std::string> options;
    std::vector<std::string> rows;
  };
  const std::string hidden =
      Record({.name = "Ann", .logOn = "10:12", .logOff = "10:13", .attribute = 1});
  const Case cases[] = {
      {"within the limit",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:15", "10:20"),
       {"--merge-within=10"},
       {"1 Ann 14400 A 10:00-10:20"}},
      {"at the limit",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:20", "10:30"),
       {"--merge-within=10"},
       {"1 Ann 14400 A 10:00-10:30"}},
      {"past the limit",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:21", "10:30"),
       {"--merge-within=10"},
       {"1 Ann 14400 A 10:00-10:10", "1 Ann 14400 A 10:21-10:30"}},
      {"across midnight: 23:58 then 00:05 is 7 minutes",
       Call("Ann", "23:40", "23:58") + Call("Ann", "00:05", "00:30"),
       {"--merge-within=7"},
       {"1 Ann 14400 A 23:40-00:30"}},
      {"a log-on before the last log-off is the next day's",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:05", "10:30"),
       {"--merge-within=1434"},
       {"1 Ann 14400 A 10:00-10:10", "1 Ann 14400 A 10:05-10:30"}},
      {"the whole day as the limit",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:05", "10:30"),
       {"--merge-within=1440"},
       {"1 Ann 14400 A 10:00-10:30"}},
      {"the newest record's line, speed and location, the names compared as --exclude does",
       Call("Ann Berg", "10:00", "10:10", 1, 2400, "Kiel") +
           Call(" ANN berg ", "10:12", "10:20", 3, 38400, "Lund"),
       {"--merge-within=5"},
       {"3 ANN berg 38400 Lund 10:00-10:20"}},
      {"a chain: each gap within the limit, the whole not",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:15", "10:25") +
           Call("Ann", "10:30", "10:40"),
       {"--merge-within=5"},
       {"1 Ann 14400 A 10:00-10:40"}},
      {"interleaved callers: each row in its newest record's place",
       Call("Ann", "10:00", "10:10", 1) + Call("Bob", "10:02", "10:11", 2) +
           Call("Cid", "10:05", "10:12", 3) + Call("Ann", "10:14", "10:20", 1) +
           Call("Bob", "10:30", "10:40", 2),
       {"--merge-within=5"},
       {"2 Bob 14400 A 10:02-10:11", "3 Cid 14400 A 10:05-10:12", "1 Ann 14400 A 10:00-10:20",
        "2 Bob 14400 A 10:30-10:40"}},
      {"only the caller's last row takes a record",
       Call("Ann", "10:00", "10:10") + Call("Ann", "11:00", "11:10") +
           Call("Ann", "10:12", "10:20"),
       {"--merge-within=5"},
       {"1 Ann 14400 A 10:00-10:10", "1 Ann 14400 A 11:00-11:10", "1 Ann 14400 A 10:12-10:20"}},
      {"times that are no times of day are never merged",
       Call("Ann", "10:00", "10:10") + Call("Ann", "10:11", "10:20x") +
           Call("Ann", "10:21", "10:25") + Call("Bob", "9:00", "10:10") +
           Call("Bob", "10:11", "10:20") + Call("Cid", "10:00", "24:00") +
           Call("Cid", "00:01", "00:10") + Call("Dan", "10:00", "10:6x") +
           Call("Dan", "10:11", "10:20"),
       {"--merge-within=30"},
       {"1 Ann 14400 A 10:00-10:10", "1 Ann 14400 A 10:11-10:20x", "1 Ann 14400 A 10:21-10:25",
        "1 Bob 14400 A 9:00-10:10", "1 Bob 14400 A 10:11-10:20", "1 Cid 14400 A 10:00-24:00",
        "1 Cid 14400 A 00:01-00:10", "1 Dan 14400 A 10:00-10:6x", "1 Dan 14400 A 10:11-10:20"}},
      {"callers without a name are never merged",
       Call("", "10:00", "10:10") + Call("  ", "10:11", "10:20"),
       {"--merge-within=30"},
       {"1  14400 A 10:00-10:10", "1  14400 A 10:11-10:20"}},
      {"hidden and left-out records are passed over",
       Call("Ann", "10:00", "10:10") + hidden + Call("Sysop", "10:11", "10:12") +
           Call("Ann", "10:14", "10:20"),
       {"--merge-within=5", "--exclude=sysop"},
       {"1 Ann 14400 A 10:00-10:20"}},
      {"the last N rows: a row counts once, with its records before them",
       Call("Ann", "10:00", "10:10") + Call("Bob", "10:11", "10:12") +
           Call("Cid", "10:13", "10:14") + Call("Ann", "10:15", "10:20"),
       {"--merge-within=5", "--last=2"},
       {"1 Cid 14400 A 10:13-10:14", "1 Ann 14400 A 10:00-10:20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", c.records);
    Outputs out = RunWithOutputs(bbs, c.options);
    ASSERT_EQ(out.exitCode, 0);
    EXPECT_EQ(RowsOf(out), c.rows);
    // The counts and the total count rows.
    EXPECT_EQ(out.lines.back(), "        Total Callers :   " + std::to_string(c.rows.size()));
    EXPECT_EQ(JsonListLines(out.json, "callers").size(), c.rows.size());
  }
}

// The row shows the newest record's speed wherever the speed is shown: the count lines, a label
// and the JSON's caller.
TEST(CallerMerge, ARowCountsByItsNewestSpeed) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs", Call("Ann", "10:00", "10:10", 1, 2400) +
                                           Call("Ann", "10:12", "10:20", 2, 38400) +
                                           Call("Bob", "10:30", "10:40", 1, 2400));
  Outputs out = RunWithOutputs(bbs, {"--merge-within=2", "--label=38400:Tel"});
  ASSERT_EQ(out.exitCode, 0);
  const std::vector<std::string> counts(out.lines.end() - 5, out.lines.end() - 2);
  EXPECT_EQ(counts, (std::vector<std::string>{"", " Callers at  2400 Bps :   1",
                                              " Callers by Tel       :   1"}));
  EXPECT_EQ(JsonListLines(out.json, "callers")[0],
            "{\"line\": 2, \"name\": \"Ann\", \"handle\": \"\", \"speed\": 38400, \"label\": "
            "\"Tel\", \"location\": \"A\", \"logOn\": \"10:00\", \"logOff\": \"10:20\"}");
}

// A run holds back a bounded number of rows: a caller's previous row further back than that has
// been handed on and takes no record; one row less back it still does.
TEST(CallerMerge, ARowIsLookedForInABoundedWindow) {
  for (std::size_t between : {kMergeWindowRows - 1, kMergeWindowRows}) {
    SCOPED_TRACE(between);
    Bbs bbs;
    std::string records = Call("Ann", "10:00", "10:10");
    // Rows that take no record: their times are no times of day.
    const std::string other = Call("Bob", "", "");
    for (std::size_t i = 0; i < between; ++i) records += other;
    records += Call("Ann", "10:11", "10:20");
    WriteFile(bbs.bbs + "/lastcall.bbs", records);
    script::Settings settings = bbs.settings;
    settings.params = {"--merge-within=5", bbs.out + "/lc"};
    ASSERT_EQ(RunMain(settings), 0);
    std::vector<std::string> lines = Lines(ReadFile(bbs.out + "/lc.ASC"));
    const bool merged = between < kMergeWindowRows;
    ASSERT_EQ(lines.size(), 4 + between + (merged ? 1 : 2) + 5);
    if (merged) {
      EXPECT_EQ(RowOf(lines[4 + between]), "1 Ann 14400 A 10:00-10:20");
    } else {
      EXPECT_EQ(RowOf(lines[4]), "1 Ann 14400 A 10:00-10:10");
      EXPECT_EQ(RowOf(lines[5 + between]), "1 Ann 14400 A 10:11-10:20");
    }
  }
}

}  // namespace

namespace {

// --rows and --json-all take the merged rows as rows: the newest rows that fit, and in the JSON
// every row the file gives, those not listed marked so.
TEST(CallerMerge, TheRowsAreWhatTheScreenAndTheJsonCount) {
  Bbs bbs;
  std::string records;
  for (int i = 0; i < 20; ++i) {
    // Each caller twice in a row, the second 2 minutes after the first's log-off.
    const std::string name = "Caller " + std::to_string(i);
    records += Call(name, "10:00", "10:10") + Call(name, "10:12", "10:20");
  }
  WriteFile(bbs.bbs + "/lastcall.bbs", records);
  Outputs out = RunWithOutputs(bbs, {"--merge-within=5", "--rows=20", "--json-all"});
  ASSERT_EQ(out.exitCode, 0);
  // 9 lines of the bulletin without a row, one count line: 9 rows on a screen of 20.
  const std::vector<std::string> rows = RowsOf(out);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows.front(), "1 Caller 11 14400 A 10:00-10:20");
  EXPECT_EQ(rows.back(), "1 Caller 19 14400 A 10:00-10:20");
  const std::vector<std::string> callers = JsonListLines(out.json, "callers");
  ASSERT_EQ(callers.size(), 20u);
  EXPECT_NE(callers[0].find("\"name\": \"Caller 0\""), std::string::npos);
  EXPECT_NE(callers[0].find("\"logOn\": \"10:00\", \"logOff\": \"10:20\", \"listed\": false"),
            std::string::npos);
  EXPECT_NE(callers[19].find("\"listed\": true"), std::string::npos);
}

}  // namespace

// --last and --rows read lastcall.bbs from its end: the bulletin and its other outputs as a whole
// read makes them (merged rows whole however far back their first call lies, the bounded
// window of rows as a whole read has it), and the lines that tell what was left out of the part
// read, with --strict's exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generator/caller_merge.h"
#include "generator/output_text.h"
#include "generator/run_fixture.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

std::string Time(int minutes) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

// A call of `name` from `on` (minutes of the day) for `length` minutes.
std::string Call(const std::string& name, int on, int length, std::uint8_t line = 1) {
  return Record({.line = line,
                 .name = name,
                 .location = "Town of " + name,
                 .speed = static_cast<std::uint16_t>(name.size() % 2 ? 2400 : 14400),
                 .logOn = Time(on),
                 .logOff = Time(on + length)});
}

// A busy board's calls: `count` of them, a call every two minutes from one of 40 callers, who
// call again soon now and then.
std::string Board(int count, int first = 0) {
  std::string calls;
  for (int i = first; i < first + count; ++i) {
    calls += Call("Caller " + std::to_string(i * 7 % 40), 2 * i, i % 5,
                  static_cast<std::uint8_t>(1 + i % 3));
  }
  return calls;
}

// The JSON of a run that tells every caller, with only those listed.
std::string ListedOnly(const std::string& json) {
  std::string listed;
  std::size_t start = 0;
  for (std::size_t end; (end = json.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = json.substr(start, end - start);
    if (line.find("\"listed\": false") != std::string::npos) continue;
    const std::size_t mark = line.find(", \"listed\": true");
    if (mark != std::string::npos) line.erase(mark, 16);
    listed += line + "\n";
  }
  // The last listed caller's comma, where unlisted ones came after it; an empty list.
  for (std::size_t at; (at = listed.find("},\n  ]")) != std::string::npos;) listed.erase(at + 1, 1);
  for (std::size_t at; (at = listed.find("[\n  ]")) != std::string::npos;)
    listed.replace(at, 5, "[]");
  return listed;
}

// The time of the run is left out.
std::string Timeless(std::string text) {
  for (const char* mark : {"\"time\": \"", "datetime=\""}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      text.erase(at, text.find('\n', at) - at);
    }
  }
  return text;
}

// Every output of a run that reads from the end, against the same run reading the whole file
// (--json-all reads every caller): the same bytes, but for the callers not listed in the JSON.
void ExpectAsAWholeRead(const std::string& records, const std::vector<std::string>& options) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs", records);
  const auto fromEnd = RunWithOutputs(bbs, options);
  std::vector<std::string> whole = options;
  whole.push_back("--json-all");
  const auto read = RunWithOutputs(bbs, whole);
  ASSERT_EQ(fromEnd.exitCode, 0);
  ASSERT_EQ(read.exitCode, 0);
  EXPECT_EQ(fromEnd.plain, read.plain);
  EXPECT_EQ(fromEnd.ansi, read.ansi);
  EXPECT_EQ(Timeless(fromEnd.html), Timeless(read.html));
  EXPECT_EQ(Timeless(fromEnd.json), Timeless(ListedOnly(read.json)));
}

// The newest rows, plain or merged, from a board far longer than a block of records: a merged
// row whose first call lies thousands of records back (the caller called every few minutes
// all day), rows that a bounded window of rows keeps apart or not, calls with no time of day or
// no name, which merge with nothing, and hidden, excluded and damaged records among them.
TEST(NewestRows, AsAWholeReadGivesThem) {
  std::string longCall;  // "Night Owl" calls every 10 minutes, others between
  for (int i = 0; i < 3000; ++i) {
    longCall += i % 3 == 0 ? Call("Night Owl", 10 * (i / 3), 2) : Board(1, i);
  }
  // A call of Ann's, rows between that take no record (no time of day), then Ann again soon.
  auto window = [](std::size_t between) {
    std::string calls = Call("Ann", 600, 10);
    const std::string other = Record({.name = "Bob", .logOn = "", .logOff = ""});
    for (std::size_t i = 0; i < between; ++i) calls += other;
    return calls + Call("Ann", 611, 9);
  };
  std::string odd = Board(1500);
  for (int i = 0; i < 1500; i += 7) odd[i * 118 + 1] = 0;  // no name
  for (int i = 3; i < 1500; i += 11)
    odd.replace(i * 118 + 105, 6,
                "\x04"
                "9:05",
                6);                                          // no HH:MM
  for (int i = 1400; i < 1480; ++i) odd[i * 118 + 117] = 1;  // hidden
  odd[1490 * 118 + 73] = 30;                                 // damaged
  struct Case {
    const char* what;
    std::string records;
    std::vector<std::vector<std::string>> options;
  } cases[] = {
      {"a busy board",
       Board(5000),
       {{"--last=1"},
        {"--last=20"},
        {"--rows=25"},
        {"--last=600", "--all-speeds"},
        {"--last=20", "--merge-within=3"},
        {"--rows=30", "--merge-within=10", "--exclude=caller 3"},
        {"--last=5", "--merge-within=1440"}}},
      {"a merged row that began long ago",
       longCall,
       {{"--last=1", "--merge-within=9"}, {"--last=40", "--merge-within=8"}}},
      {"a window's rows between, less one",
       window(kMergeWindowRows - 1),
       {{"--last=1", "--merge-within=5"}}},
      {"a window's rows between", window(kMergeWindowRows), {{"--last=2", "--merge-within=5"}}},
      {"calls with no name or no time, hidden and damaged",
       odd,
       {{"--last=20"}, {"--last=20", "--merge-within=6"}, {"--rows=40", "--merge-within=60"}}},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& options : c.options) {
      SCOPED_TRACE(std::string(c.what) + ": " + options[0] +
                   (options.size() > 1 ? " " + options[1] : ""));
      ExpectAsAWholeRead(c.records, options);
    }
  }
}

// What was left out is told for the part read from the end, and --strict fails the run for it:
// damaged records in the part, not those before; a crashed node's fragment found in the part,
// or told before it where it lies further back (its size from the length); a record still
// being written at the end, waited for as in any run. A whole read tells all of each; the
// records after a fragment near the start are still this BBS's.
TEST(NewestRows, TheLinesTellThePartRead) {
  std::string damaged = Record({.line = 9});
  damaged[73] = 40;  // a location longer than its field
  const std::string calls = Board(1000), more = Board(600, 1000);
  const std::string fragment = Board(1, 5000).substr(0, 50);
  struct Case {
    const char* what;
    std::string records;
    std::string told;  // with --last=20, before " [file]"; none: nothing told
    std::string wholeTold;
  } cases[] = {
      {"a damaged record long before", damaged + calls, "",
       "QUORL: 1 damaged record left out (at offset 0)"},
      {"a damaged record among the newest", calls + damaged + Board(5),
       "QUORL: 1 damaged record left out (at offset 118000)",
       "QUORL: 1 damaged record left out (at offset 118000)"},
      {"a fragment far back", calls + fragment + more,
       "QUORL: Fragment of 50 bytes left out (before offset " +
           std::to_string(calls.size() + 50 + 580 * 118) + ")",
       "QUORL: Fragment of 50 bytes left out (at offset 118000)"},
      // 77 bytes: most records then lie out of place counted from the start, their location's
      // length byte a digit of a time, as another BBS's records would.
      {"a fragment near the start", Board(100) + Board(1, 5000).substr(0, 77) + Board(2000, 100),
       "QUORL: Fragment of 77 bytes left out (before offset " +
           std::to_string(100 * 118 + 77 + 1980 * 118) + ")",
       "QUORL: Fragment of 77 bytes left out (at offset 11800)"},
      {"a fragment among the newest", more + fragment + Board(10),
       "QUORL: Fragment of 50 bytes left out (at offset 70800)",
       "QUORL: Fragment of 50 bytes left out (at offset 70800)"},
      {"a record being written", calls + fragment,
       "QUORL: Partial record left out (50 bytes at offset 118000)",
       "QUORL: Partial record left out (50 bytes at offset 118000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", c.records);
    const std::string file = " [" + bbs.bbs + kAppended + "lastcall.bbs]\n";
    for (bool fromEnd : {true, false}) {
      script::Settings settings = bbs.settings;
      settings.params.insert(settings.params.begin(), {"--quiet", "--strict"});
      if (fromEnd) settings.params.insert(settings.params.begin(), "--last=20");
      const std::string& told = fromEnd ? c.told : c.wholeTold;
      EXPECT_EQ(RunMain(settings), told.empty() ? 0 : 1) << fromEnd;
      EXPECT_EQ(script::StandardError(), told.empty() ? "" : told + file) << fromEnd;
      if (fromEnd) {
        EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).back(), "        Total Callers :  20");
      }
    }
  }
}

}  // namespace

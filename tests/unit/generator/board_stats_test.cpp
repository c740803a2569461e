// --board-stats: the BBS's SYSINFO.BBS, TIMELOG.BBS and USERON.BBS beside lastcall.bbs, each
// present, missing, short, unreadable, under another case or behind a link; the blocks they give
// (the calls, the usage graph and its scaling, who is on line: free, hidden, left-out and crashed
// nodes) in the reports, the web copy and the JSON, and the one status line of each part left out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/board_files.h"
#include "generator/output_text.h"
#include "generator/run_fixture.h"
#include "platform/scripted.h"

namespace {

using namespace run_test;
namespace script = pc::script;

std::string Le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// A text field of `size` bytes: the length byte (the text's own unless given) and the text.
std::string TextField(const std::string& text, std::size_t size, int length = -1) {
  std::string field(size, '\0');
  field[0] = static_cast<char>(length < 0 ? text.size() : static_cast<std::size_t>(length));
  field.replace(1, text.size(), text);
  field.resize(size);
  return field;
}

std::string SysInfo(std::int32_t totalCalls) {
  auto calls = static_cast<std::uint32_t>(totalCalls);
  std::string bytes = Le16(calls & 0xFFFF) + Le16(calls >> 16);
  bytes += TextField("Last Caller", 36) + TextField("", 36) + std::string(92, '\0');
  return bytes;
}

std::string TimeLog(const std::string& since, const std::vector<unsigned>& busy) {
  std::string bytes = TextField(since, 9);
  for (int hour = 0; hour < 24; ++hour) bytes += Le16(busy.empty() ? 0 : busy[hour]);
  for (int day = 0; day < 7; ++day) bytes += Le16(999);  // never shown
  return bytes;
}

struct Node {
  std::string name;
  std::string handle = "";
  std::uint8_t line = 1;
  std::uint8_t attribute = 0;
  int nameLength = -1;  // the stored length byte, when not the name's own
};
std::string UserOn(const std::vector<Node>& nodes) {
  std::string bytes;
  for (const Node& n : nodes) {
    std::string node = TextField(n.name, 36, n.nameLength) + TextField(n.handle, 36);
    node += static_cast<char>(n.line);
    node += Le16(33600) + TextField("City", 26);
    node += '\x01';  // status: on line
    node += static_cast<char>(n.attribute);
    node += TextField("Browsing", 11) + std::string(98, '\0') + Le16(3);
    bytes += node;
  }
  return bytes;
}

const std::vector<unsigned> kEvening = {0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, 0,
                                        0, 0, 0, 0, 0, 0, 8, 100, 400, 200, 0, 0};

// The three files of a board with one caller on line 2.
void WriteBoardFiles(const Bbs& bbs) {
  WriteFile(bbs.bbs + "/SYSINFO.BBS", SysInfo(54321));
  WriteFile(bbs.bbs + "/TIMELOG.BBS", TimeLog("01-15-27", kEvening));
  WriteFile(bbs.bbs + "/USERON.BBS",
            UserOn({{.name = "", .line = 1}, {.name = "Marta", .line = 2}}));
}

// The status lines on the screen, in their order.
std::vector<std::string> StatusLines() {
  std::vector<std::string> lines;
  for (int row = 1; row <= 25; ++row) {
    std::string text = script::RowTextTrimmed(row);
    if (text.rfind(kBullet, 0) == 0) lines.push_back(text.substr(kBullet.size()));
  }
  return lines;
}

// What the statistics part of the plain report holds between the count lines and the total.
std::vector<std::string> Blocks(const Outputs& out) {
  std::size_t i = 4;
  while (i < out.lines.size() && !out.lines[i].empty()) ++i;  // the rows
  i += 2;
  while (i < out.lines.size() && !out.lines[i].empty()) ++i;  // the count lines
  return std::vector<std::string>(out.lines.begin() + static_cast<long>(i), out.lines.end() - 2);
}

bool Has(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// The whole statistics part of a board with all three files: each block after one empty line,
// between the count lines and the total.
TEST(BoardStats, TheBlocksComeBetweenTheCountsAndTheTotal) {
  Bbs bbs;
  WriteBoardFiles(bbs);
  Outputs out = RunWithOutputs(bbs, {"--board-stats"});
  ASSERT_EQ(out.exitCode, 0);
  const std::string F = "\xDB\xDB", H = "\xDC\xDC";
  const std::string evening(1 + 18 * 3, ' ');
  const std::vector<std::string> expected = {
      " Callers at 14400 Bps :   1",
      " Callers at 28800 Bps :   1",
      "",
      "  Calls to this board : 54321",
      "",
      " Minutes on line by hour since 01-15-27 (busiest hour: 400)",
      evening + "      " + F,
      evening + "      " + F,
      evening + "      " + F,
      evening + "      " + F,
      evening + "      " + F + " " + F,
      evening + "      " + F + " " + F,
      evening + "   " + F + " " + F + " " + F,
      evening + H + " " + F + " " + F + " " + F,
      " 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23",
      "",
      "          On line now :   2 Marta",
      "",
      "        Total Callers :   2",
  };
  EXPECT_EQ(std::vector<std::string>(out.lines.end() - static_cast<long>(expected.size()),
                                     out.lines.end()),
            expected);
  // All in the count lines' colour: the ANSI report switches to it once, then to the total's.
  const std::size_t counts = out.ansi.find(" Callers at 14400");
  const std::string part = out.ansi.substr(counts, out.ansi.find("        Total") - counts);
  EXPECT_EQ(std::count(part.begin(), part.end(), '\x1b'), 1);
  EXPECT_EQ(part.find('\x1b'), part.rfind("\r\n") + 2);
  EXPECT_EQ(ClassOf(out.html, "Minutes on line"), 14);
  EXPECT_EQ(ClassOf(out.html, "On line now"), 14);
  EXPECT_EQ(StatusLines().size(), 7u);  // no line left out
}

TEST(BoardStats, EachFileIsReadOrItsBlockLeftOutWithOneLine) {
  struct Case {
    const char* what;
    void (*arrange)(const Bbs& bbs);
    bool calls, graph, online;
    std::vector<std::string> leftOut;  // $/ for the BBS directory
  };
  const Case cases[] = {
      {"all three", [](const Bbs& b) { WriteBoardFiles(b); }, true, true, true, {}},
      {"none of them",
       [](const Bbs&) {},
       false,
       false,
       false,
       {"Calls to this board left out, no such file [$/SYSINFO.BBS]",
        "Usage by hour left out, no such file [$/TIMELOG.BBS]",
        "On line now left out, no such file [$/USERON.BBS]"}},
      {"each one short",
       [](const Bbs& b) {
         WriteFile(b.bbs + "/SYSINFO.BBS", SysInfo(1).substr(0, 100));
         WriteFile(b.bbs + "/TIMELOG.BBS", TimeLog("01-15-27", kEvening).substr(0, 70));
         WriteFile(b.bbs + "/USERON.BBS", UserOn({{.name = "Marta"}}) + "\x05");
       },
       false,
       false,
       false,
       {"Calls to this board left out, only 100 of 168 bytes [$/SYSINFO.BBS]",
        "Usage by hour left out, only 70 of 71 bytes [$/TIMELOG.BBS]",
        "On line now left out, 215 bytes, not whole nodes of 214 [$/USERON.BBS]"}},
      {"empty ones",
       [](const Bbs& b) {
         WriteFile(b.bbs + "/SYSINFO.BBS", "");
         WriteFile(b.bbs + "/USERON.BBS", "");
       },
       false,
       false,
       false,
       {"Calls to this board left out, only 0 of 168 bytes [$/SYSINFO.BBS]",
        "Usage by hour left out, no such file [$/TIMELOG.BBS]",
        "On line now left out, 0 bytes, not whole nodes of 214 [$/USERON.BBS]"}},
      {"longer than their layouts: the layout read",
       [](const Bbs& b) {
         WriteFile(b.bbs + "/SYSINFO.BBS", SysInfo(7) + "more");
         WriteFile(b.bbs + "/TIMELOG.BBS", TimeLog("01-15-27", kEvening) + "more");
         WriteFile(b.bbs + "/USERON.BBS", UserOn({{.name = "Marta"}}));
       },
       true,
       true,
       true,
       {}},
      {"names in another case, found as lastcall.bbs is",
       [](const Bbs& b) {
         WriteBoardFiles(b);
         std::filesystem::rename(b.bbs + "/SYSINFO.BBS", b.bbs + "/sysinfo.bbs");
         std::filesystem::rename(b.bbs + "/USERON.BBS", b.bbs + "/UserOn.Bbs");
       },
       true,
       true,
       true,
       {}},
#ifndef _WIN32
      {"links to the files elsewhere",
       [](const Bbs& b) {
         WriteBoardFiles(b);
         for (const char* name : {"SYSINFO.BBS", "TIMELOG.BBS", "USERON.BBS"}) {
           std::filesystem::rename(b.bbs + "/" + name, b.out + "/" + name);
           std::filesystem::create_symlink(b.out + "/" + name, b.bbs + "/" + name);
         }
       },
       true,
       true,
       true,
       {}},
      {"a dangling link, a directory and a FIFO in their places",
       [](const Bbs& b) {
         std::filesystem::create_symlink(b.out + "/gone", b.bbs + "/SYSINFO.BBS");
         std::filesystem::create_directory(b.bbs + "/TIMELOG.BBS");
         ASSERT_EQ(mkfifo((b.bbs + "/USERON.BBS").c_str(), 0600), 0);
       },
       false,
       false,
       false,
       {"Calls to this board left out, no such file [$/SYSINFO.BBS]",
        "Usage by hour left out, not readable (error 5) [$/TIMELOG.BBS]",
        "On line now left out, no such file [$/USERON.BBS]"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    c.arrange(bbs);
    // RA relative to the current directory, the BBS's parent: a status line fits a screen row.
    bbs.settings.env["RA"] = "bbs";
    Outputs out = RunWithOutputs(bbs, {"--board-stats"});
    ASSERT_EQ(out.exitCode, 0);
    const std::vector<std::string> blocks = Blocks(out);
    EXPECT_EQ(Has(blocks, "  Calls to this board : "), c.calls);
    EXPECT_EQ(Has(blocks, " Minutes on line by hour"), c.graph);
    EXPECT_EQ(Has(blocks, "          On line now : "), c.online);
    EXPECT_EQ(out.json.find("\"totalCalls\"") != std::string::npos, c.calls);
    EXPECT_EQ(out.json.find("\"busyPerHour\"") != std::string::npos, c.graph);
    EXPECT_EQ(out.json.find("\"online\"") != std::string::npos, c.online);

    // Below the caller file's line, before the reports' Writing lines, and nothing else.
    std::vector<std::string> expected = {"Reading [" + bbs.bin + "/QUORL.CFG]",
                                         "Reading [bbs" + kAppended + "lastcall.bbs]"};
    for (std::string line : c.leftOut) {
      expected.push_back(line.replace(line.find("$/"), 2, "bbs" + kAppended));
    }
    for (const char* output : {"lc.ANS]", "lc.ASC]", "lc.html]", "lc.json]"}) {
      expected.push_back("Writing [" + bbs.out + "/" + output);
    }
    expected.push_back("Quorlist v1.0 finished.");
    EXPECT_EQ(StatusLines(), expected);
    if (!c.leftOut.empty()) {
      // In the colours of every line that names a file.
      const std::string& line = expected[2];
      std::size_t open = line.find('[');
      ExpectRow(9, Item(line.substr(0, open + 1), line.substr(open + 1, line.size() - open - 2)));
    }
  }
}

#ifndef _WIN32
// The files are read through links the running user or root made only: another user's link to
// a file only root may read leaves its block out, with a line naming the link and its owner.
TEST(BoardStats, AnotherUsersLinkToAFileIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's links";
  Bbs bbs;
  WriteBoardFiles(bbs);
  std::filesystem::create_directories(bbs.root + "/secret");
  std::filesystem::rename(bbs.bbs + "/SYSINFO.BBS", bbs.root + "/secret/SYSINFO.BBS");
  ::chmod((bbs.root + "/secret").c_str(), 0700);
  const std::string link = bbs.bbs + "/SYSINFO.BBS";
  ASSERT_EQ(::symlink((bbs.root + "/secret/SYSINFO.BBS").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
  bbs.settings.env["RA"] = "bbs";  // so that the lines fit a screen row
  Outputs out = RunWithOutputs(bbs, {"--board-stats"});
  ASSERT_EQ(out.exitCode, 0);
  const std::vector<std::string> blocks = Blocks(out);
  EXPECT_FALSE(Has(blocks, "  Calls to this board : "));
  EXPECT_TRUE(Has(blocks, " Minutes on line by hour"));
  const std::string file = "bbs" + kAppended + "SYSINFO.BBS";
  std::vector<std::string> lines = StatusLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Link of user 1234 not followed [" + file + "]");
  EXPECT_EQ(lines[3], "Calls to this board left out, another user's link [" + file + "]");
  EXPECT_EQ(out.json.find("\"totalCalls\""), std::string::npos);
}
#endif

// With none of the files there the bulletin is the one without the option: its parts are left
// out whole, and the BBS's files are only read.
TEST(BoardStats, WithoutTheFilesTheBulletinIsTheUsualOne) {
  Bbs bbs;
  Outputs usual = RunWithOutputs(bbs, {});
  Outputs none = RunWithOutputs(bbs, {"--board-stats"});
  EXPECT_EQ(none.plain, usual.plain);
  EXPECT_EQ(none.ansi, usual.ansi);
  EXPECT_NE(none.json.find("  ],\n  \"board\": {},\n  \"total\": 2\n}\n"), std::string::npos);

  WriteBoardFiles(bbs);
  for (const char* name : {"SYSINFO.BBS", "TIMELOG.BBS", "USERON.BBS"}) {
    chmod((bbs.bbs + "/" + name).c_str(), 0444);
  }
  auto before = Snapshot(bbs.bbs);
  EXPECT_EQ(RunWithOutputs(bbs, {"--board-stats"}).exitCode, 0);
  EXPECT_EQ(Snapshot(bbs.bbs), before);
}

// Who is on line: nodes with a name, neither hidden nor left out by --exclude, in the file's
// order; a node whose caller's line dropped stays until the BBS clears it.
TEST(BoardStats, OnLineNowListsTheNamedNodesShown) {
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    std::vector<std::string> lines;
    std::vector<std::string> json;
  };
  const Case cases[] = {
      {"free, hidden, left-out and crashed nodes",
       {{.name = "Marta", .handle = "Mar", .line = 1},
        {.name = "", .line = 2},
        {.name = "   ", .handle = "Ghost", .line = 3},
        {.name = "Sysop", .line = 4, .attribute = 1},
        {.name = "Anna", .handle = "Zorro", .line = 5},
        {.name = "Carl (line dropped)", .line = 6},
        {.name = "Esc\x1b[2J\x07", .line = 255},
        {.name = std::string(35, 'N'), .line = 9, .nameLength = 60}},
       {"          On line now :   1 Marta", "                          6 Carl (line dropped)",
        "                        255 Esc [2J",
        "                          9 " + std::string(35, 'N')},
       {"{\"name\": \"Marta\", \"handle\": \"Mar\", \"line\": 1}",
        "{\"name\": \"Carl (line dropped)\", \"handle\": \"\", \"line\": 6}",
        "{\"name\": \"Esc [2J\", \"handle\": \"\", \"line\": 255}",
        "{\"name\": \"" + std::string(35, 'N') + "\", \"handle\": \"\", \"line\": 9}"}},
      {"nobody",
       {{.name = "", .line = 1}, {.name = "Sysop", .line = 2, .attribute = 1}},
       {"          On line now : nobody"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/USERON.BBS", UserOn(c.nodes));
    Outputs out = RunWithOutputs(bbs, {"--board-stats", "--exclude=zorro"});
    ASSERT_EQ(out.exitCode, 0);
    std::vector<std::string> blocks = Blocks(out);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0], "");
    EXPECT_EQ(std::vector<std::string>(blocks.begin() + 1, blocks.end()), c.lines);
    std::vector<std::string> json;
    std::size_t at = out.json.find("\"online\": [");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t line = out.json.find("\n      {", at); line < out.json.find(']', at);
         line = out.json.find("\n      {", line + 1)) {
      std::size_t end = out.json.find('}', line);
      json.push_back(out.json.substr(line + 7, end - line - 6));
    }
    EXPECT_EQ(json, c.json);
  }
}

// The graph is scaled to the busiest hour: it fills the 8 rows, every other hour in half rows
// rounded, an hour with any minutes at least one; with none booked, no bar at all.
TEST(BoardStats, TheGraphIsScaledToTheBusiestHour) {
  struct Case {
    const char* what;
    std::vector<unsigned> busy;
    std::vector<int> halfRows;  // each hour's bar
    std::string heading;
  };
  const std::vector<int> none(24, 0);
  const Case cases[] = {
      {"all zero", std::vector<unsigned>(24, 0), none, " (none booked)"},
      {"one busy hour",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16},
       " (busiest hour: 65535)"},
      {"every hour equal", std::vector<unsigned>(24, 7), std::vector<int>(24, 16),
       " (busiest hour: 7)"},
      {"halves rounded, the least at one half row",
       {1600, 800, 850, 50, 49, 1, 100, 1500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {16, 8, 9, 1, 1, 1, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       " (busiest hour: 1600)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardStats board;
    board.timeLog.state = BoardFileState::Read;
    board.usageSince = "12-31-99";
    for (int hour = 0; hour < 24; ++hour) {
      board.busyPerHour[hour] = static_cast<std::uint16_t>(c.busy[hour]);
    }
    ASSERT_EQ(BoardLineCount(board), 11);  // its empty line, the heading, 8 rows, the hours
    EXPECT_EQ(std::string(BoardLineAt(board, 1).text.view()),
              " Minutes on line by hour since 12-31-99" + c.heading);
    // Each bar read from the rows: a full block is two half rows, a lower half one, and no bar
    // has a gap or a half block under another block.
    std::vector<int> halfRows(24, 0);
    for (int row = 0; row < 8; ++row) {
      std::string line(BoardLineAt(board, 2 + row).text.view());
      EXPECT_LE(line.size(), 79u);
      line.resize(73, ' ');
      for (int hour = 0; hour < 24; ++hour) {
        std::string cell = line.substr(1 + 3 * static_cast<std::size_t>(hour), 3);
        int steps = cell == "\xDB\xDB " ? 2 : cell == "\xDC\xDC " ? 1 : cell == "   " ? 0 : -99;
        EXPECT_GE(steps, 0) << "hour " << hour << " row " << row;
        EXPECT_TRUE(halfRows[hour] == 0 || steps == 2) << "hour " << hour << " row " << row;
        halfRows[hour] += steps;
      }
    }
    EXPECT_EQ(halfRows, c.halfRows);
    EXPECT_EQ(std::string(BoardLineAt(board, 10).text.view()).substr(0, 10), " 00 01 02 ");
  }
}

// The JSON's board: each member only where its file was read; the start date as an ISO date,
// or null where it is none.
TEST(BoardStats, TheJsonHasTheMembersOfTheFilesRead) {
  struct Case {
    std::string since;
    std::string usageSince;
  };
  const Case cases[] = {{"01-15-27", "\"2027-01-15\""}, {"12-31-99", "\"1999-12-31\""},
                        {"06-01-80", "\"1980-06-01\""}, {"06-01-79", "\"2079-06-01\""},
                        {"13-01-27", "null"},           {"1-15-27", "null"},
                        {"01/15/27", "null"},           {"", "null"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    Bbs bbs;
    std::vector<unsigned> busy(24, 0);
    busy[0] = 5;
    busy[23] = 65535;
    WriteFile(bbs.bbs + "/TIMELOG.BBS", TimeLog(c.since, busy));
    Outputs out = RunWithOutputs(bbs, {"--board-stats"});
    ASSERT_EQ(out.exitCode, 0);
    EXPECT_NE(out.json.find("  ],\n  \"board\": {\n    \"usageSince\": " + c.usageSince +
                            ",\n    \"busyPerHour\": [5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                            "0, 0, 0, 0, 0, 0, 0, 0, 0, 65535]\n  },\n  \"total\": 2\n}\n"),
              std::string::npos)
        << out.json;
  }
}

}  // namespace

namespace {

std::size_t LineEnds(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++n;
  return n;
}

// --rows counts the blocks' lines: the newest callers that fit with them, one more would not;
// in 40 columns the blocks have their narrow forms. (The blocks alone take 15 or 16 lines: on a
// screen of 25 rows few callers or none are left room.)
TEST(BoardStats, TheBlocksCountTowardsTheRowsInEitherWidth) {
  std::string records;
  for (int i = 0; i < 40; ++i) {
    records += Record({.name = "Caller " + std::to_string(i),
                       .speed = static_cast<std::uint16_t>(i % 3 == 0 ? 2400 : 14400)});
  }
  for (bool narrow : {false, true}) {
    for (int screen : {26, 30, 60}) {
      SCOPED_TRACE(std::to_string(screen) + (narrow ? " rows, 40 columns" : " rows"));
      Bbs bbs;
      WriteBoardFiles(bbs);
      WriteFile(bbs.bbs + "/lastcall.bbs", records);
      std::vector<std::string> options = {"--board-stats", "--rows=" + std::to_string(screen)};
      if (narrow) options.push_back("--columns=40");
      Outputs out = RunWithOutputs(bbs, options);
      ASSERT_EQ(out.exitCode, 0);
      for (const std::string& line : out.lines) EXPECT_LE(line.size(), narrow ? 39u : 79u) << line;
      EXPECT_LE(LineEnds(out.ansi), static_cast<std::size_t>(screen - 1));
      std::size_t rows = 0;
      while (4 + rows < out.lines.size() && !out.lines[4 + rows].empty()) ++rows;
      options[1] = "--last=" + std::to_string(rows + 1);
      Outputs more = RunWithOutputs(bbs, options);
      EXPECT_GT(LineEnds(more.ansi), static_cast<std::size_t>(screen - 1))
          << "one more caller would have fitted";
    }
  }
}

// The 40-column bulletin's blocks: the colon of the calls under the total's, a bar a column wide
// for each hour, the nodes below their heading; --handles shows a node's handle where it has one.
TEST(BoardStats, FortyColumnsHaveBlocksOfTheirOwn) {
  Bbs bbs;
  WriteBoardFiles(bbs);
  WriteFile(bbs.bbs + "/USERON.BBS", UserOn({{.name = "Marta", .handle = "Mar", .line = 2},
                                             {.name = std::string(35, 'N'), .line = 12}}));
  Outputs out = RunWithOutputs(bbs, {"--board-stats", "--columns=40", "--handles"});
  ASSERT_EQ(out.exitCode, 0);
  const std::string F = "\xDB", H = "\xDC", evening(1 + 18, ' ');
  const std::vector<std::string> expected = {
      "",
      "         Calls to this board : 54321",
      "",
      " Minutes on line by hour since 01-15-27",
      evening + "  " + F,
      evening + "  " + F,
      evening + "  " + F,
      evening + "  " + F,
      evening + "  " + F + F,
      evening + "  " + F + F,
      evening + " " + F + F + F,
      evening + H + F + F + F,
      " 0     6     12    18   23",
      "",
      " On line now:",
      "   2 Mar",
      "  12 " + std::string(34, 'N'),
      "",
      "               Total Callers :   2",
  };
  EXPECT_EQ(std::vector<std::string>(out.lines.end() - static_cast<long>(expected.size()),
                                     out.lines.end()),
            expected);
  EXPECT_NE(out.json.find("{\"name\": \"Marta\", \"handle\": \"Mar\", \"line\": 2}"),
            std::string::npos);
}

}  // namespace

namespace {

// With --quiet each block left out is one journal line in the words of its status line, and
// the run says nothing else.
TEST(BoardStats, WithQuietEachBlockLeftOutIsOneJournalLine) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/SYSINFO.BBS", SysInfo(1).substr(0, 100));
  WriteFile(bbs.bbs + "/USERON.BBS", UserOn({{.name = "Marta"}}));
  script::Settings settings = bbs.settings;
  settings.params = {"--quiet", "--board-stats", bbs.out + "/lc"};
  ASSERT_EQ(RunMain(settings), 0);
  EXPECT_EQ(script::StandardOutput(), "");
  const std::string sep = kAppended;
  EXPECT_EQ(script::StandardError(),
            "QUORL: Calls to this board left out, only 100 of 168 bytes [" + bbs.bbs + sep +
                "SYSINFO.BBS]\n"
                "QUORL: Usage by hour left out, no such file [" +
                bbs.bbs + sep + "TIMELOG.BBS]\n");
  EXPECT_EQ(Lines(ReadFile(bbs.out + "/lc.ASC")).end()[-3], "          On line now :   1 Marta");
}

}  // namespace

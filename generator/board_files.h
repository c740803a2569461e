// The board's own statistics files beside lastcall.bbs: SYSINFO.BBS (the calls ever made to the
// board), TIMELOG.BBS (minutes on line booked to each hour of the day) and USERON.BBS (who is on
// each node now), each read whole if it is there; and the lines of the bulletin's blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "generator/bulletin_choice.h"
#include "platform/pc.h"
#include "platform/text.h"

constexpr std::size_t kSysInfoBytes = 168;
constexpr std::size_t kTimeLogBytes = 71;
constexpr std::size_t kUserOnNodeBytes = 214;
constexpr int kMostNodes = 256;  // a node's line number is 8-bit
constexpr int kHoursOfDay = 24;
constexpr std::size_t kBoardNameRoom = 35;
constexpr std::size_t kBoardDateRoom = 8;  // MM-DD-YY

// How far one of the files was read. A file that is not there, too short for its layout or not
// readable leaves its block out; the run goes on.
enum class BoardFileState : std::uint8_t { Read, Missing, Short, Unreadable };
struct BoardFile {
  BoardFileState state = BoardFileState::Missing;
  String path;              // as found on disk, or as looked for
  std::uint64_t bytes = 0;  // read from a short one
  std::uint16_t error = 0;  // what made it unreadable
  pc::ForeignName link;     // unreadable as reached through this link of another user's
};

struct OnlineNode {
  Text<kBoardNameRoom> name, handle;  // control bytes as spaces, padding cut off
  std::uint8_t line;
};

struct BoardStats {
  BoardFile sysInfo, timeLog, userOn;
  bool handles = false;  // on line, a node's handle where it has one, in place of the name
  std::int32_t totalCalls = 0;
  Text<kBoardDateRoom> usageSince;  // as stored, control bytes as spaces
  std::uint16_t busyPerHour[kHoursOfDay] = {};
  int onlineCount = 0;  // the nodes listed: with a name, neither hidden nor left out
  OnlineNode online[kMostNodes];
};

// The three files of the BBS directory (up to and including its separator; empty for the
// current one), their names matched as lastcall.bbs's is, each opened for reading only.
const BoardStats& ReadBoardStats(std::string_view directory, const BulletinChoice& choice);

// The lines of the blocks, each block after an empty line: the board's calls, the usage graph
// (8 rows of block characters scaled to the busiest hour, and the hours below them), who is on
// line; of at most 79 columns, or 39 in the 40-column bulletin; in code page 437.
struct BoardLine {
  Text<80> text;
  bool graph = false;  // a row of the graph's bars, or its hours
};
int BoardLineCount(const BoardStats& board, bool narrow = false);
BoardLine BoardLineAt(const BoardStats& board, int index, bool narrow = false);
// The start date as YYYY-MM-DD (years 80-99 in the 1900s, the others in the 2000s); false when
// the stored text is no MM-DD-YY date.
bool UsageSinceDate(const BoardStats& board, Text<10>& date);

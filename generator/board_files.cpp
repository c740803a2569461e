// The board's statistics files, read whole into fixed layouts (little-endian; a text is a length
// byte and its characters in a field of fixed size), and the blocks the bulletin shows of them.
#include "generator/board_files.h"

#include <cstring>
#include <new>

#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

constexpr std::string_view kSysInfoName = "SYSINFO.BBS";
constexpr std::string_view kTimeLogName = "TIMELOG.BBS";
constexpr std::string_view kUserOnName = "USERON.BBS";

// SYSINFO.BBS: TotalCalls, then the last caller's name and handle, which the bulletin lists.
constexpr std::size_t kTotalCallsOffset = 0;
// TIMELOG.BBS: StartDate (a text of 9 bytes), then 24 16-bit counts of minutes, one per hour;
// the 7 per weekday after them are left alone, as most boards never fill them.
constexpr std::size_t kStartDateOffset = 0;
constexpr std::size_t kBusyPerHourOffset = 9;
// USERON.BBS, each node: Name and Handle (texts of 36 bytes), Line, ..., Attribute.
constexpr std::size_t kNodeNameOffset = 0;
constexpr std::size_t kNodeHandleOffset = 36;
constexpr std::size_t kNodeLineOffset = 72;
constexpr std::size_t kNodeAttributeOffset = 102;
constexpr std::uint8_t kNodeHidden = 0x01;

// The graph: 8 rows of two half blocks each, so a bar has 16 steps; each hour 3 columns wide.
constexpr int kGraphRows = 8;
constexpr int kGraphSteps = 2 * kGraphRows;
constexpr char kFullBlock = '\xDB';
constexpr char kLowerHalfBlock = '\xDC';

constexpr std::string_view kCallsLabel = "  Calls to this board : ";
constexpr std::string_view kOnlineLabel = "          On line now : ";
constexpr std::size_t kLabelWidth = 24;
static_assert(kCallsLabel.size() == kLabelWidth && kOnlineLabel.size() == kLabelWidth,
              "the colons stand under the count lines' colons");
// In the 40-column bulletin the colon stands under the total's, at column 30.
constexpr std::string_view kNarrowCallsLabel = "         Calls to this board : ";
constexpr std::size_t kNarrowLineMost = 39;  // never the 40th column, where a terminal wraps

// Made by each ReadBoardStats, and left alone by the constructor, so that a run without the
// option neither sets it up at start nor touches its pages.
struct BoardFilesState {
  union {
    BoardStats board;
  };
  std::uint8_t bytes[kMostNodes * kUserOnNodeBytes];  // the largest of the three
  BoardFilesState() {}
};
BoardFilesState boardFiles;

std::uint16_t U16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::int32_t I32(const std::uint8_t* bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(value);
}

// The text whose length byte is at `offset`, at most `room` characters, as the outputs show
// caller texts: control bytes as spaces (they reach callers' terminals), padding cut off.
template <std::size_t Room>
Text<Room> ShownText(const std::uint8_t* bytes, std::size_t offset) {
  std::size_t length = bytes[offset];
  if (length > Room) length = Room;
  Text<Room> text;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t c = bytes[offset + 1 + i];
    text.Append(c < 0x20 ? ' ' : static_cast<char>(c));
  }
  while (!text.empty() && text.back() == ' ') text.Truncate(text.size() - 1);
  return text;
}

// At most `most` bytes of the file `name` in `directory` into the buffer; `got` says how many.
// Never written, and opened without waiting (a FIFO put there counts as no file), through links
// the running user or root made only.
void ReadBoardFile(BoardFile& file, std::string_view directory, std::string_view name,
                   std::size_t most, std::size_t& got) {
  file = BoardFile{};
  got = 0;
  file.path = directory;
  file.path += name;
  if (directory.size() + name.size() > String::capacity()) {
    file.state = BoardFileState::Unreadable;
    file.error = pc::kPathNotFound;
    return;
  }
  pc::FileHandle handle = pc::kNoFile;
  String found;
  std::uint16_t error = pc::FileOpenRead(file.path, handle, found, &file.link);
  if (error == pc::kFileNotFound || error == pc::kPathNotFound) return;
  if (error == pc::kOk) {
    file.path = found;
    while (got < most) {
      std::size_t n = 0;
      error = pc::FileRead(handle, boardFiles.bytes + got, most - got, n);
      if (error != pc::kOk || n == 0) break;
      got += n;
    }
    pc::FileClose(handle);
  }
  if (error != pc::kOk) {
    file.state = BoardFileState::Unreadable;
    file.error = error;
    return;
  }
  file.state = BoardFileState::Read;
  file.bytes = got;
}

// A file read, but shorter than its layout: left out.
bool WholeOrShort(BoardFile& file, bool whole) {
  if (file.state != BoardFileState::Read) return false;
  if (!whole) file.state = BoardFileState::Short;
  return whole;
}

void ReadSysInfo(BoardStats& board, std::string_view directory) {
  std::size_t got = 0;
  ReadBoardFile(board.sysInfo, directory, kSysInfoName, kSysInfoBytes, got);
  if (!WholeOrShort(board.sysInfo, got == kSysInfoBytes)) return;
  board.totalCalls = I32(boardFiles.bytes, kTotalCallsOffset);
}

void ReadTimeLog(BoardStats& board, std::string_view directory) {
  std::size_t got = 0;
  ReadBoardFile(board.timeLog, directory, kTimeLogName, kTimeLogBytes, got);
  if (!WholeOrShort(board.timeLog, got == kTimeLogBytes)) return;
  board.usageSince = ShownText<kBoardDateRoom>(boardFiles.bytes, kStartDateOffset);
  for (int hour = 0; hour < kHoursOfDay; ++hour) {
    board.busyPerHour[hour] =
        U16(boardFiles.bytes, kBusyPerHourOffset + 2 * static_cast<std::size_t>(hour));
  }
}

// Whole nodes only: a length that is none is another layout, whose bytes would list garbage.
// More nodes than line numbers cannot be told apart; the first of them are read.
void ReadUserOn(BoardStats& board, std::string_view directory, const BulletinChoice& choice) {
  std::size_t got = 0;
  ReadBoardFile(board.userOn, directory, kUserOnName, sizeof boardFiles.bytes, got);
  if (!WholeOrShort(board.userOn, got != 0 && got % kUserOnNodeBytes == 0)) return;
  for (std::size_t at = 0; at < got; at += kUserOnNodeBytes) {
    const std::uint8_t* node = boardFiles.bytes + at;
    OnlineNode shown = {.name = ShownText<kBoardNameRoom>(node, kNodeNameOffset),
                        .handle = ShownText<kBoardNameRoom>(node, kNodeHandleOffset),
                        .line = node[kNodeLineOffset]};
    if (WithoutSurroundingSpaces(shown.name).empty()) continue;  // a free node
    if ((node[kNodeAttributeOffset] & kNodeHidden) != 0) continue;
    if (IsExcludedName(shown.name, shown.handle, choice)) continue;
    board.online[board.onlineCount++] = shown;
  }
}

// Decimal digits right-aligned in 3 columns, as the count lines have them; more are all written.
void PutCount(Text<80>& line, std::int64_t value) {
  Text<20> digits = DecimalText(value);
  for (std::size_t i = digits.size(); i < 3; ++i) line.Append(' ');
  line += digits;
}

std::uint16_t BusiestHour(const BoardStats& board) {
  std::uint16_t most = 0;
  for (std::uint16_t minutes : board.busyPerHour) {
    if (minutes > most) most = minutes;
  }
  return most;
}

// How many half rows an hour's bar fills: the busiest hour all 16, any hour with minutes at
// least one, so that no hour on line looks like none.
int BarSteps(std::uint16_t minutes, std::uint16_t most) {
  if (minutes == 0) return 0;
  int steps = static_cast<int>((std::uint32_t{minutes} * kGraphSteps + most / 2) / most);
  return steps == 0 ? 1 : steps;
}

// In the 40-column bulletin the heading has no room for the busiest hour's minutes.
Text<80> GraphHeading(const BoardStats& board, bool narrow) {
  Text<80> line(" Minutes on line by hour");
  std::string_view since = WithoutSurroundingSpaces(board.usageSince);
  if (!since.empty()) {
    line += " since ";
    line += since;
  }
  if (narrow) return line;
  std::uint16_t most = BusiestHour(board);
  if (most == 0) {
    line += " (none booked)";
  } else {
    line += " (busiest hour: ";
    line += DecimalText(most);
    line += ")";
  }
  return line;
}

// Row 0 is the top one; each hour's bar is two columns under its two digits, or one column in
// the 40-column bulletin.
Text<80> GraphRow(const BoardStats& board, int row, bool narrow) {
  const std::uint16_t most = BusiestHour(board);
  const int below = 2 * (kGraphRows - 1 - row);  // half rows under this row
  Text<80> line(" ");
  for (int hour = 0; hour < kHoursOfDay; ++hour) {
    int steps = BarSteps(board.busyPerHour[hour], most);
    char cell = steps >= below + 2 ? kFullBlock : steps == below + 1 ? kLowerHalfBlock : ' ';
    line.Append(cell);
    if (narrow) continue;
    line.Append(cell);
    line.Append(' ');
  }
  while (!line.empty() && line.back() == ' ') line.Truncate(line.size() - 1);
  return line;
}

// Every hour under its bar; in the 40-column bulletin every sixth, its first digit under it.
Text<80> HourAxis(bool narrow) {
  if (narrow) return Text<80>(" 0     6     12    18   23");
  Text<80> line;
  for (int hour = 0; hour < kHoursOfDay; ++hour) {
    line.Append(' ');
    line.Append(static_cast<char>('0' + hour / 10));
    line.Append(static_cast<char>('0' + hour % 10));
  }
  return line;
}

std::string_view ShownName(const BoardStats& board, const OnlineNode& node) {
  return board.handles && !node.handle.empty() ? node.handle.view() : node.name.view();
}

// The first node's line has the label, the others spaces in its place. In the 40-column
// bulletin the label has a line of its own, each node the line number in 4 columns.
Text<80> OnlineLine(const BoardStats& board, int index, bool narrow) {
  if (narrow) {
    if (index == 0)
      return Text<80>(board.onlineCount == 0 ? " On line now: nobody" : " On line now:");
    Text<80> line(" ");
    const OnlineNode& node = board.online[index - 1];
    PutCount(line, node.line);
    line.Append(' ');
    line += ShownName(board, node);
    return line;
  }
  Text<80> line(kOnlineLabel);
  if (index > 0) std::memset(line.chars, ' ', kLabelWidth);
  if (board.onlineCount == 0) {
    line += "nobody";
    return line;
  }
  const OnlineNode& node = board.online[index];
  PutCount(line, node.line);
  line.Append(' ');
  line += ShownName(board, node);
  return line;
}

// The blocks in their order; each is its empty line and then its own lines.
constexpr int kCallsLines = 2;
constexpr int kGraphLines = 1 + 1 + kGraphRows + 1;

int OnlineLines(const BoardStats& board, bool narrow) {
  if (board.userOn.state != BoardFileState::Read) return 0;
  if (board.onlineCount == 0) return 2;
  return 1 + (narrow ? 1 : 0) + board.onlineCount;
}

// The line at `index` of the blocks, as the 40-column bulletin's or the usual one's.
BoardLine BoardLineOf(const BoardStats& board, int index, bool narrow) {
  if (board.sysInfo.state == BoardFileState::Read) {
    if (index == 0) return {};
    if (index == 1) {
      Text<80> line(narrow ? kNarrowCallsLabel : kCallsLabel);
      PutCount(line, board.totalCalls);
      return {.text = line};
    }
    index -= kCallsLines;
  }
  if (board.timeLog.state == BoardFileState::Read) {
    if (index == 0) return {};
    if (index == 1) return {.text = GraphHeading(board, narrow)};
    if (index < 2 + kGraphRows) return {.text = GraphRow(board, index - 2, narrow), .graph = true};
    if (index == 2 + kGraphRows) return {.text = HourAxis(narrow), .graph = true};
    index -= kGraphLines;
  }
  if (index == 0) return {};
  return {.text = OnlineLine(board, index - 1, narrow)};
}

}  // namespace

const BoardStats& ReadBoardStats(std::string_view directory, const BulletinChoice& choice) {
  BoardStats& board = *new (&boardFiles.board) BoardStats{};
  board.handles = choice.form.handles;
  ReadSysInfo(board, directory);
  ReadTimeLog(board, directory);
  ReadUserOn(board, directory, choice);
  return board;
}

int BoardLineCount(const BoardStats& board, bool narrow) {
  return (board.sysInfo.state == BoardFileState::Read ? kCallsLines : 0) +
         (board.timeLog.state == BoardFileState::Read ? kGraphLines : 0) +
         OnlineLines(board, narrow);
}

BoardLine BoardLineAt(const BoardStats& board, int index, bool narrow) {
  BoardLine line = BoardLineOf(board, index, narrow);
  // A name of 35 characters passes the 40-column bulletin's last column by one.
  if (narrow) line.text.Truncate(kNarrowLineMost);
  return line;
}

bool UsageSinceDate(const BoardStats& board, Text<10>& date) {
  std::string_view text = board.usageSince;
  if (text.size() != 8 || text[2] != '-' || text[5] != '-') return false;
  auto number = [&](std::size_t at, int& value) {
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
  };
  int month = 0, day = 0, year = 0;
  if (!number(0, month) || !number(3, day) || !number(6, year)) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  date = year >= 80 ? "19" : "20";
  date += text.substr(6, 2);
  date += '-';
  date += text.substr(0, 2);
  date += '-';
  date += text.substr(3, 2);
  return true;
}

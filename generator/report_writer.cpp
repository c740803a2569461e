// The two reports written in step into their buffers: header, caller rows with their colour
// switches, statistics, and the pair put in place at the close.
#include "generator/report_writer.h"

#include <cstring>
#include <initializer_list>

#include "common/replacement_file.h"
#include "generator/ansi_colour.h"
#include "generator/text_ops.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kScreenSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[40m";
// For a terminal that is not a BBS one: the cursor home after the clear (a BBS's clear homes it,
// a VT100's does not), and every attribute reset at the end, so that what follows the bulletin
// is not in the total line's colour.
constexpr std::string_view kSafeScreenSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[H\x1b[40m";
constexpr std::string_view kSafeEnding = "\x1b[0m";
constexpr std::string_view kTotalLabel = "        Total Callers : ";

void AbandonBoth(ReportWriter& writer) {
  if (writer.ansi.file.active) AbandonReplacement(writer.ansi.file);
  if (writer.plain.file.active) AbandonReplacement(writer.plain.file);
}

// Both temporary files go, so the report names keep what they held before the run. The report
// is named as typed with its extension: ".ANS", ".ASC", or ".ANS/ASC" for the pair as a whole.
[[noreturn]] void Fail(ReportWriter& writer, std::uint16_t error, std::string_view where,
                       std::string_view extension) {
  AbandonBoth(writer);
  String name(writer.basePath);
  name += extension;
  pc::RunError(error, where, name);
}

std::string_view ExtensionOf(const ReportWriter& writer, const ReportOutput& out) {
  return &out == &writer.ansi ? ".ANS" : ".ASC";
}

void Flush(ReportWriter& writer, ReportOutput& out) {
  if (out.fill == 0) return;
  if (std::uint16_t error = WriteReplacement(out.file, out.buffer, out.fill)) {
    Fail(writer, error, "WriteReport", ExtensionOf(writer, out));
  }
  out.fill = 0;
}

void Put(ReportWriter& writer, ReportOutput& out, std::string_view text) {
  while (!text.empty()) {
    if (out.fill == kReportBufferBytes) Flush(writer, out);
    std::size_t n = kReportBufferBytes - out.fill;
    if (n > text.size()) n = text.size();
    std::memcpy(out.buffer + out.fill, text.data(), n);
    out.fill += n;
    text.remove_prefix(n);
  }
}

void PutBoth(ReportWriter& writer, std::string_view text) {
  Put(writer, writer.ansi, text);
  Put(writer, writer.plain, text);
}

void PutColourSwitch(ReportWriter& writer, std::int16_t colour) {
  Put(writer, writer.ansi, AnsiColourView(ColourCodeText(colour), "00"));
}

// Decimal digits of value, right-aligned in width characters; more digits are all written.
Text<16> RightAligned(std::uint32_t value, std::size_t width) {
  Text<20> digits = DecimalText(value);
  Text<16> text;
  for (std::size_t i = digits.size(); i < width; ++i) text.Append(' ');
  text.Append(digits);
  return text;
}

void Reserve(ReportWriter& writer, ReportOutput& out, std::size_t bytes) {
  if (kReportBufferBytes - out.fill < bytes) Flush(writer, out);
}

constexpr const int* kGroupSlots = kRowGroupSlots;

// The six switches from the remembered colour, which they leave as the row does.
void MakeSwitches(RowSwitches& s, const ReportColours& colours) {
  s.colours = colours;
  s.before = CurrentAnsiColour();
  for (int group = 0; group < 6; ++group) {
    Text<11> code = ColourCodeText(ColourSlot(s.colours, kGroupSlots[group]));
    s.switches.lengths[group] = AnsiColourInto(s.switches.bytes[group], code, "00");
  }
  s.after = CurrentAnsiColour();
  s.valid = true;
}

const RowSwitches& SwitchesFor(RowSwitches& s, const ReportColours& colours) {
  AnsiColourState before = CurrentAnsiColour();
  if (s.valid && s.before == before && std::memcmp(&s.colours, &colours, sizeof colours) == 0) {
    RestoreAnsiColour(s.after);
    return s;
  }
  MakeSwitches(s, colours);
  return s;
}

}  // namespace

char* PlainRowText(char* to, const CallerRecord& record, char* groupEnd[6]) {
  const RowPieces pieces = RowPiecesOf(record);
  char* end = PutRow<false>(to, pieces, nullptr);
  groupEnd[0] = to + kRowLineGroupBytes;
  groupEnd[1] = groupEnd[0] + kRowTextGroupBytes;
  groupEnd[2] = groupEnd[1] + kRowSpeedGroupBytes;
  groupEnd[3] = groupEnd[2] + kRowTextGroupBytes;
  groupEnd[4] = groupEnd[3] + pieces.logOnLength + 1;
  groupEnd[5] = end;
  return end;
}

Text<64> SpeedCountLine(std::uint16_t speed, std::uint32_t count) {
  Text<64> line(" Callers at ");
  line += RightAligned(speed, 5);
  line += " Bps : ";
  line += RightAligned(count, 3);
  return line;
}

Text<64> TotalLine(std::uint32_t total) {
  Text<64> line(kTotalLabel);
  line += RightAligned(total, 3);
  return line;
}

void ResetReportWriter(ReportWriter& writer) {
  for (ReportOutput* out : {&writer.ansi, &writer.plain}) {
    out->file = ReplacementFile{};
    out->fill = 0;
  }
  writer.rowSwitches.valid = false;
  writer.resetAtEnd = false;
  writer.basePath.clear();
}

void CreateReports(ReportWriter& writer, std::string_view basePath) {
  writer.basePath = basePath;
  writer.ansi.fill = 0;
  writer.plain.fill = 0;
  String name(basePath);
  name.Append(".ANS");
  if (std::uint16_t error = BeginReplacement(writer.ansi.file, name)) {
    Fail(writer, error, "CreateReports", ".ANS");
  }
  name = basePath;
  name.Append(".ASC");
  if (std::uint16_t error = BeginReplacement(writer.plain.file, name)) {
    Fail(writer, error, "CreateReports", ".ASC");
  }
}

void WriteReportHeader(ReportWriter& writer, const BulletinHeading& heading) {
  const ReportColours& colours = *heading.colours;
  writer.resetAtEnd = heading.safeAnsi;
  Put(writer, writer.ansi, heading.safeAnsi ? kSafeScreenSetUp : kScreenSetUp);
  Put(writer, writer.ansi, kLineEnd);

  Put(writer, writer.ansi, AnsiColourView("07", "00"));
  Put(writer, writer.ansi, AnsiColourView("14", "00"));
  PutBoth(writer, heading.titleRow);
  PutBoth(writer, kLineEnd);

  char rule[kRuleLength];
  std::memset(rule, kDoubleRuleChar, kRuleLength);
  PutColourSwitch(writer, colours.RuleColour);
  PutBoth(writer, std::string_view(rule, kRuleLength));
  PutBoth(writer, kLineEnd);

  PutColourSwitch(writer, colours.HeaderColour);
  PutBoth(writer, kColumnHeaderText);
  PutBoth(writer, kLineEnd);

  std::memset(rule, kSingleRuleChar, kRuleLength);
  PutColourSwitch(writer, colours.RuleColour);
  PutBoth(writer, std::string_view(rule, kRuleLength));
  PutBoth(writer, kLineEnd);
}

void WriteCallerRow(ReportWriter& writer, const CallerRecord& record,
                    const ReportColours& colours) {
  const RowSwitches& switches = SwitchesFor(writer.rowSwitches, colours);
  EndCallerRows(writer, PutCallerRow(writer, BeginCallerRows(writer), record, switches.switches));
}

RowCursor BeginCallerRows(ReportWriter& writer) {
  return {.plain = writer.plain.buffer + writer.plain.fill,
          .ansi = writer.ansi.buffer + writer.ansi.fill};
}

RowCursor FlushCallerRows(ReportWriter& writer, RowCursor at) {
  EndCallerRows(writer, at);
  Reserve(writer, writer.plain, kRowRoom);
  Reserve(writer, writer.ansi, kRowRoom);
  return BeginCallerRows(writer);
}

void EndCallerRows(ReportWriter& writer, RowCursor at) {
  writer.plain.fill = static_cast<std::size_t>(at.plain - writer.plain.buffer);
  writer.ansi.fill = static_cast<std::size_t>(at.ansi - writer.ansi.buffer);
}

void MakeCallerRowSwitches(CallerRowSwitches& switches, const ReportColours& colours) {
  const AnsiColourState before = CurrentAnsiColour();
  MakeSwitches(switches.first, colours);
  MakeSwitches(switches.later, colours);
  RestoreAnsiColour(before);
}

void EndCallerRowColours(const CallerRowSwitches& switches, bool anyRow) {
  if (anyRow) RestoreAnsiColour(switches.later.after);
}

void WriteReportStatistics(ReportWriter& writer, const BulletinStatistics& statistics,
                           const ReportColours& colours) {
  PutBoth(writer, kLineEnd);
  PutBoth(writer, kLineEnd);

  PutColourSwitch(writer, colours.SpeedCountColour);
  ForEachSpeedLine(statistics, [&](std::uint16_t speed, std::uint32_t count) {
    PutBoth(writer, SpeedCountLine(speed, count));
    PutBoth(writer, kLineEnd);
  });
  PutBoth(writer, kLineEnd);

  PutColourSwitch(writer, colours.TotalColour);
  PutBoth(writer, TotalLine(statistics.tally->total));
  PutBoth(writer, kLineEnd);
  if (writer.resetAtEnd) Put(writer, writer.ansi, kSafeEnding);
}

void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours) {
  WriteReportStatistics(writer, BulletinStatistics{.tally = &tally}, colours);
}

void CloseReports(ReportWriter& writer, ReplacementFile* const* more, int moreCount) {
  // Every write first, then all are put in place as one: a full disk (also one that only shows
  // at the close) or a failed rename leaves every old file as it was.
  Flush(writer, writer.ansi);
  Flush(writer, writer.plain);
  constexpr int kMostFiles = 4;  // the reports, the web copy and the JSON
  if (moreCount > kMostFiles - 2) {
    Fail(writer, pc::kTooManyOpenFiles, "CloseReports", ".ANS/ASC");
  }
  ReplacementFile* all[kMostFiles] = {&writer.ansi.file, &writer.plain.file};
  int count = 2;
  for (int i = 0; i < moreCount; ++i) all[count++] = more[i];
  int failed = 0;
  if (std::uint16_t error = CommitReplacements(all, count, &failed)) {
    // Named as the failure's file: a report as typed, another output by its name.
    if (failed >= 2) {
      std::string_view other = all[failed]->target;
      AbandonBoth(writer);
      pc::RunError(error, "CloseReports", other);
    }
    Fail(writer, error, "CloseReports", failed == 0 ? ".ANS" : ".ASC");
  }
}

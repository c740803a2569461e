// Connection labels: a text in place of a stored speed (38400 shown as "Telnet"), in the rows'
// Speed column and as one count line per label, placed among the speeds' own count lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "generator/speed_tally.h"
#include "platform/text.h"

constexpr int kMaxSpeedLabels = 64;
constexpr std::size_t kSpeedLabelMost = 6;  // characters of a label
constexpr std::size_t kSpeedColumnWidth = 5;

struct SpeedLabel {
  std::uint16_t speed;
  Text<kSpeedLabelMost> text;  // code page 437, no control byte
};
struct SpeedLabels {
  int count = 0;
  SpeedLabel labels[kMaxSpeedLabels];
};

// The reason a value ("38400:Telnet", the text in code page 437 already) is refused, or {}
// when taken. A speed labelled again takes the new text.
std::string_view AddSpeedLabel(SpeedLabels& labels, std::string_view value);
// The index of the speed's label, or -1.
inline int SpeedLabelIndex(const SpeedLabels& labels, std::uint16_t speed) {
  for (int i = 0; i < labels.count; ++i) {
    if (labels.labels[i].speed == speed) return i;
  }
  return -1;
}

// How every output of a bulletin shows the speeds: which carry a label, and the Speed column's
// width, one wider for the whole bulletin when a label has 6 characters.
struct SpeedColumn {
  const SpeedLabels* labels = nullptr;  // none: every speed as its number, as always
  std::size_t width = kSpeedColumnWidth;
};
SpeedColumn SpeedColumnOf(const SpeedLabels& labels);
// The speed group of a row in that column (the label or the number, right-aligned, and a
// space) at `group`, which has room for 8 bytes; returns its length.
std::size_t SpeedColumnGroup(char group[8], std::uint16_t speed, const SpeedColumn& column);

// One count line of the statistics: a speed's, or a label's, whose speeds are those of every
// entry with its text and whose place is that of the lowest of them.
struct CountLine {
  std::uint16_t speed;  // the speed, or the lowest of the label's speeds
  std::uint32_t count;
  int label = -1;  // a label's line: the index of its text's first entry
};
// The count lines in the bulletin's order, as visit(line): the speeds' lines as
// ForEachSpeedLine gives them (in rising order), without the labelled speeds, and each label's
// line with callers at the place of its lowest speed, whether the table has that speed or not.
void ForEachCountLine(const BulletinStatistics& statistics, void (*visit)(const CountLine&, void*),
                      void* context);
template <typename Visit>
void ForEachCountLine(const BulletinStatistics& statistics, Visit visit) {
  ForEachCountLine(
      statistics,
      [](const CountLine& line, void* context) { (*static_cast<Visit*>(context))(line); }, &visit);
}
// The callers whose speed has no count line: those outside the table without a label, unless
// every speed has its line (then none).
std::uint32_t CallersWithoutCountLine(const BulletinStatistics& statistics);
// The speeds of a label's line (every entry with its text), rising, as visit(speed).
template <typename Visit>
void ForEachLabelledSpeed(const BulletinStatistics& statistics, int label, Visit visit) {
  const SpeedLabels& labels = *statistics.labels;
  std::string_view text = labels.labels[label].text;
  // At most 64 entries: the next higher speed is looked for each time.
  for (std::uint32_t after = 0;;) {
    std::uint32_t next = 0x10000;
    for (int i = 0; i < labels.count; ++i) {
      std::uint16_t speed = labels.labels[i].speed;
      if (labels.labels[i].text.view() == text && speed >= after && speed < next) {
        next = speed;
      }
    }
    if (next == 0x10000) return;
    visit(static_cast<std::uint16_t>(next));
    after = next + 1;
  }
}

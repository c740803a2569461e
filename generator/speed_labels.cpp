// Connection labels: taken from the command line, shown in the Speed column, and their count
// lines merged in among the speeds' own.
#include "generator/speed_labels.h"

#include <cstring>

#include "generator/record_row.h"

namespace {

// A label's count line: the index of its text's first entry, its lowest speed and the callers
// of all its entries.
struct LabelLine {
  int label;
  std::uint16_t lowest;
  std::uint32_t count;
};

}  // namespace

std::string_view AddSpeedLabel(SpeedLabels& labels, std::string_view value) {
  constexpr std::string_view kForm = "wants SPEED:TEXT, a speed from 1 to 65535";
  std::size_t colon = value.find(':');
  if (colon == 0 || colon == std::string_view::npos) return kForm;
  std::uint32_t speed = 0;
  for (char c : value.substr(0, colon)) {
    if (c < '0' || c > '9') return kForm;
    speed = speed * 10 + static_cast<std::uint32_t>(c - '0');
    if (speed > 0xFFFF) return kForm;
  }
  if (speed == 0) return kForm;
  std::string_view text = value.substr(colon + 1);
  // The label reaches callers' terminals as the caller texts do: no control byte in it.
  bool printable = !text.empty() && text.size() <= kSpeedLabelMost;
  bool blank = true;
  for (char c : text) {
    printable = printable && static_cast<std::uint8_t>(c) >= 0x20;
    blank = blank && c == ' ';
  }
  if (!printable || blank) return "wants a TEXT of 1 to 6 characters, not only spaces";
  int at = SpeedLabelIndex(labels, static_cast<std::uint16_t>(speed));
  if (at < 0) {
    static_assert(kMaxSpeedLabels == 64, "the reason names the limit");
    if (labels.count == kMaxSpeedLabels) return "is taken for at most 64 speeds";
    at = labels.count++;
  }
  labels.labels[at] = {.speed = static_cast<std::uint16_t>(speed), .text = text};
  return {};
}

SpeedColumn SpeedColumnOf(const SpeedLabels& labels) {
  SpeedColumn column;
  if (labels.count == 0) return column;
  column.labels = &labels;
  for (int i = 0; i < labels.count; ++i) {
    if (labels.labels[i].text.size() > column.width) column.width = labels.labels[i].text.size();
  }
  return column;
}

std::size_t SpeedColumnGroup(char group[8], std::uint16_t speed, const SpeedColumn& column) {
  int label = column.labels != nullptr ? SpeedLabelIndex(*column.labels, speed) : -1;
  const std::size_t width = column.width;
  if (label < 0) {
    char digits[8];
    AnySpeedGroup(digits, speed);
    std::memset(group, ' ', 8);
    std::memcpy(group + width - kSpeedColumnWidth, digits, kSpeedColumnWidth + 1);
    return width + 1;
  }
  std::string_view text = column.labels->labels[label].text;
  std::memset(group, ' ', 8);
  std::memcpy(group + width - text.size(), text.data(), text.size());
  return width + 1;
}

void ForEachCountLine(const BulletinStatistics& statistics, void (*visit)(const CountLine&, void*),
                      void* context) {
  const SpeedLabels* labels = statistics.labels;
  if (labels == nullptr || labels->count == 0) {
    ForEachSpeedLine(statistics, [&](std::uint16_t speed, std::uint32_t count) {
      visit({.speed = speed, .count = count}, context);
    });
    return;
  }
  // One line per text, at the place of its lowest speed among the speeds' lines, which stand in
  // rising order (whether that speed had callers or not, so that the line keeps its place from
  // run to run); only those with callers are shown.
  LabelLine lines[kMaxSpeedLabels];
  int lineCount = 0;
  for (int i = 0; i < labels->count; ++i) {
    const std::uint16_t speed = labels->labels[i].speed;
    int line = 0;
    while (line < lineCount &&
           labels->labels[lines[line].label].text.view() != labels->labels[i].text.view()) {
      ++line;
    }
    if (line == lineCount) {
      lines[lineCount++] = {.label = i, .lowest = speed, .count = 0};
    } else if (speed < lines[line].lowest) {
      lines[line].lowest = speed;
    }
    lines[line].count += statistics.counted->counts[speed];
  }
  for (int i = 1; i < lineCount; ++i) {
    for (int j = i; j > 0 && lines[j].lowest < lines[j - 1].lowest; --j) {
      const LabelLine moved = lines[j];
      lines[j] = lines[j - 1];
      lines[j - 1] = moved;
    }
  }
  int next = 0;
  auto visitLabels = [&](std::uint32_t before) {
    for (; next < lineCount && lines[next].lowest < before; ++next) {
      if (lines[next].count == 0) continue;
      visit({.speed = lines[next].lowest, .count = lines[next].count, .label = lines[next].label},
            context);
    }
  };
  ForEachSpeedLine(statistics, [&](std::uint16_t speed, std::uint32_t count) {
    if (SpeedLabelIndex(*labels, speed) >= 0) return;  // counted in its label's line
    visitLabels(speed);
    visit({.speed = speed, .count = count}, context);
  });
  visitLabels(0x10000);
}

std::uint32_t CallersWithoutCountLine(const BulletinStatistics& statistics) {
  std::uint32_t without = CallersWithoutSpeedLine(statistics);
  const SpeedLabels* labels = statistics.labels;
  if (without == 0 || labels == nullptr) return without;
  // A labelled speed outside the table has its label's line.
  for (int i = 0; i < labels->count; ++i) {
    const std::uint16_t speed = labels->labels[i].speed;
    if (!IsTalliedSpeed(speed)) without -= statistics.counted->counts[speed];
  }
  return without;
}

// Each speed's counter in the table of tallied speeds, and the count of shown callers.
#include "generator/speed_tally.h"

// Made by the compiler: 64 KiB in the program's read-only data, of which a run only reads the
// pages of the speeds it meets.
constexpr std::array<std::uint8_t, 65536> kSpeedCounter = [] {
  std::array<std::uint8_t, 65536> counter{};
  for (std::uint8_t& c : counter) c = kTalliedSpeedCount;
  for (int i = 0; i < kTalliedSpeedCount; ++i) {
    counter[TalliedSpeeds[i]] = static_cast<std::uint8_t>(i);
  }
  return counter;
}();

void AddCaller(SpeedTally& tally, std::uint16_t speed) {
  ++tally.total;
  int counter = kSpeedCounter[speed];
  if (counter != kTalliedSpeedCount) ++tally.counts[counter];
}

void AddLoopTally(SpeedTally& tally, const LoopTally& loop) {
  for (int i = 0; i < kTalliedSpeedCount; ++i) tally.counts[i] += loop.counts[i];
  for (std::uint32_t count : loop.counts) tally.total += count;
}

// The count of listed callers, one at a time or a loop's at once.
#include "generator/speed_tally.h"

void AddCaller(SpeedTally& tally, std::uint16_t speed) {
  ++tally.total;
  int counter = SpeedCounter(speed);
  if (counter != kTalliedSpeedCount) ++tally.counts[counter];
}

void AddLoopTally(SpeedTally& tally, const LoopTally& loop) {
  for (int i = 0; i < kTalliedSpeedCount; ++i) tally.counts[i] += loop.counts[i];
  for (std::uint32_t count : loop.counts) tally.total += count;
}

// The speeds with a counter of their own, and the count of one shown caller.
#include "generator/speed_tally.h"

const std::uint16_t TalliedSpeeds[kTalliedSpeedCount] = {
    300,   1200,  2400,  4800,  7200,  9600,  12000, 14400, 16800,
    19200, 21600, 24000, 26400, 28800, 38400, 57600, 64000,
};

void AddCaller(SpeedTally& tally, std::uint16_t speed) {
  ++tally.total;
  for (int i = 0; i < kTalliedSpeedCount; ++i) {
    if (TalliedSpeeds[i] == speed) {
      ++tally.counts[i];
      return;
    }
  }
}

bool IsTalliedSpeed(std::uint16_t speed) {
  for (std::uint16_t tallied : TalliedSpeeds) {
    if (tallied == speed) return true;
  }
  return false;
}

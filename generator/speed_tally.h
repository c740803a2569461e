// The tally of shown callers per connection speed, with the fixed table of speeds counted apart.
#pragma once

#include <cstdint>

constexpr int kTalliedSpeedCount = 17;
extern const std::uint16_t TalliedSpeeds[kTalliedSpeedCount];

struct SpeedTally {
  std::uint32_t counts[kTalliedSpeedCount];
  std::uint32_t total;
};
void AddCaller(SpeedTally& tally, std::uint16_t speed);

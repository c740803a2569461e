// The tally of shown callers per connection speed (the fixed table of speeds counted apart, or
// every speed), and the order of the statistics lines it gives.
#pragma once

#include <cstdint>

constexpr int kTalliedSpeedCount = 17;
extern const std::uint16_t TalliedSpeeds[kTalliedSpeedCount];

struct SpeedTally {
  std::uint32_t counts[kTalliedSpeedCount];
  std::uint32_t total;
};
void AddCaller(SpeedTally& tally, std::uint16_t speed);
bool IsTalliedSpeed(std::uint16_t speed);

// Every speed counted on its own, for a statistics line per speed present.
struct EverySpeedTally {
  std::uint32_t counts[65536];
};

// What the statistics part of every output is written from.
struct BulletinStatistics {
  const SpeedTally* tally;
  const EverySpeedTally* everySpeed = nullptr;  // given: a line for every speed present
};

// The statistics lines in the bulletin's order, as visit(speed, count): each tallied speed with
// callers, in table order; then, where every speed was counted, each other speed present, in
// rising order.
template <typename Visit>
void ForEachSpeedLine(const BulletinStatistics& statistics, Visit visit) {
  for (int i = 0; i < kTalliedSpeedCount; ++i) {
    if (statistics.tally->counts[i] != 0) visit(TalliedSpeeds[i], statistics.tally->counts[i]);
  }
  if (statistics.everySpeed == nullptr) return;
  for (std::uint32_t speed = 1; speed <= 0xFFFF; ++speed) {
    std::uint32_t count = statistics.everySpeed->counts[speed];
    auto shown = static_cast<std::uint16_t>(speed);
    if (count != 0 && !IsTalliedSpeed(shown)) visit(shown, count);
  }
}

// The tally of listed callers per connection speed (the fixed table of speeds counted apart, or
// every speed), and the order of the statistics lines it gives.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

constexpr int kTalliedSpeedCount = 17;
inline constexpr std::uint16_t TalliedSpeeds[kTalliedSpeedCount] = {
    300,   1200,  2400,  4800,  7200,  9600,  12000, 14400, 16800,
    19200, 21600, 24000, 26400, 28800, 38400, 57600, 64000,
};

// Each speed's counter in TalliedSpeeds, or kTalliedSpeedCount for a speed without one, found
// with one look-up and one comparison in place of a search through the table, for every listed
// caller. The tallied speeds differ in bits 4 to 11, so those eight bits give each of them a
// slot of its own in a table of 256 (made by the compiler, which checks that they do).
struct SpeedSlot {
  std::uint16_t speed;
  std::uint8_t counter;  // kTalliedSpeedCount for a slot no tallied speed has
};
constexpr int SpeedSlotOf(std::uint16_t speed) { return (speed >> 4) & 0xFF; }
inline constexpr std::array<SpeedSlot, 256> kSpeedSlots = [] {
  std::array<SpeedSlot, 256> slots{};
  for (SpeedSlot& slot : slots) slot = {0, kTalliedSpeedCount};
  for (int i = 0; i < kTalliedSpeedCount; ++i) {
    slots[SpeedSlotOf(TalliedSpeeds[i])] = {TalliedSpeeds[i], static_cast<std::uint8_t>(i)};
  }
  return slots;
}();
static_assert(
    [] {
      for (int i = 0; i < kTalliedSpeedCount; ++i) {
        if (kSpeedSlots[SpeedSlotOf(TalliedSpeeds[i])].speed != TalliedSpeeds[i]) return false;
      }
      return true;
    }(),
    "two tallied speeds share a slot: pick other bits in SpeedSlotOf");
inline int SpeedCounter(std::uint16_t speed) {
  const SpeedSlot& slot = kSpeedSlots[SpeedSlotOf(speed)];
  return slot.speed == speed ? slot.counter : kTalliedSpeedCount;
}

struct SpeedTally {
  std::uint32_t counts[kTalliedSpeedCount];
  std::uint32_t total;
};
void AddCaller(SpeedTally& tally, std::uint16_t speed);
inline bool IsTalliedSpeed(std::uint16_t speed) {
  return SpeedCounter(speed) != kTalliedSpeedCount;
}

// The counts of a caller loop, kept without a test for a speed without a counter: that speed
// counts into the one counter more, which only the total takes in. Added to a SpeedTally once,
// after the loop.
struct LoopTally {
  std::uint32_t counts[kTalliedSpeedCount + 1] = {};
};
inline void CountCaller(LoopTally& loop, std::uint16_t speed) {
  ++loop.counts[SpeedCounter(speed)];
}
void AddLoopTally(SpeedTally& tally, const LoopTally& loop);

// Every speed counted on its own, for a statistics line per speed present; which speeds have
// callers is kept as bits too (and which 64 speeds have any), so that the lines are found by
// the speeds present, not by a walk through all 65536.
struct EverySpeedTally {
  std::uint32_t counts[65536];
  std::uint64_t present[1024];   // bit s % 64 of word s / 64: speed s has callers
  std::uint64_t anyPresent[16];  // bit w % 64 of word w / 64: present[w] is not zero
};
inline void AddEverySpeed(EverySpeedTally& every, std::uint16_t speed) {
  if (every.counts[speed]++ != 0) return;
  every.present[speed >> 6] |= std::uint64_t{1} << (speed & 63);
  every.anyPresent[speed >> 12] |= std::uint64_t{1} << ((speed >> 6) & 63);
}

struct SpeedLabels;
struct BoardStats;

// What the statistics part of every output is written from.
struct BulletinStatistics {
  const SpeedTally* tally;
  const EverySpeedTally* everySpeed = nullptr;  // given: a line for every speed present
  // Given: the labelled speeds count in their labels' lines (speed_labels.h), each speed's
  // callers taken from `counted`, where every speed is counted.
  const SpeedLabels* labels = nullptr;
  const EverySpeedTally* counted = nullptr;
  const BoardStats* board = nullptr;  // given: the board's own blocks (board_files.h)
};

// Each speed with callers in rising order, as visit(speed, count).
template <typename Visit>
void ForEachSpeedPresent(const EverySpeedTally& every, Visit visit) {
  for (int high = 0; high < 16; ++high) {
    for (std::uint64_t words = every.anyPresent[high]; words != 0; words &= words - 1) {
      const int word = high * 64 + std::countr_zero(words);
      for (std::uint64_t bits = every.present[word]; bits != 0; bits &= bits - 1) {
        auto speed = static_cast<std::uint16_t>(word * 64 + std::countr_zero(bits));
        visit(speed, every.counts[speed]);
      }
    }
  }
}

// The statistics lines in the bulletin's order, as visit(speed, count): each tallied speed with
// callers, in table order (which is rising); where every speed was counted, every speed present
// in rising order, the tallied ones among the others.
template <typename Visit>
void ForEachSpeedLine(const BulletinStatistics& statistics, Visit visit) {
  if (statistics.everySpeed != nullptr) {
    ForEachSpeedPresent(*statistics.everySpeed, visit);
    return;
  }
  for (int i = 0; i < kTalliedSpeedCount; ++i) {
    if (statistics.tally->counts[i] != 0) visit(TalliedSpeeds[i], statistics.tally->counts[i]);
  }
}

// The callers whose speed has no line of its own: those outside the table, unless every speed
// has its line (then none).
inline std::uint32_t CallersWithoutSpeedLine(const BulletinStatistics& statistics) {
  if (statistics.everySpeed != nullptr) return 0;
  std::uint32_t lined = 0;
  for (std::uint32_t count : statistics.tally->counts) lined += count;
  return statistics.tally->total - lined;
}

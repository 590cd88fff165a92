// The random generator: a 32-bit linear congruential generator on the Machine's seed, so a run with a
// fixed seed and the same keys plays the same game.
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/input_tap.h"
#include "platform/pc/machine.h"

namespace zelmor {

namespace {
constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kIncrement = 1013904223u;

// MurmurHash3's finaliser: every bit of a given seed reaches every bit of the generator's state, so
// seeds 1, 2, 3 ... play games of their own instead of sharing their first draws. It is a bijection:
// different seeds stay different.
uint32_t MixSeed(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}
}  // namespace

int Random(int n) {
  if (n <= 0) return 0;
  Machine& m = TheMachine();
  m.randSeed = m.randSeed * kMultiplier + kIncrement;
  // The high bits of the product spread the seed evenly over 0..n-1; the low bits of an LCG are poor.
  return static_cast<int>((uint64_t{m.randSeed} * static_cast<uint32_t>(n)) >> 32);
}

void Randomize() {
  Machine& m = TheMachine();
  if (m.seedFixed) return;
  m.randSeed = TheInputTap().ClockSeed(static_cast<uint32_t>(ClockMicros()));
}

void SetRandomSeed(uint32_t seed, bool fixed) {
  Machine& m = TheMachine();
  m.randSeed = MixSeed(seed);
  m.seedFixed = fixed;
}

}  // namespace zelmor

// Waits, the interval timer's readings, the speaker timeline and the random generator.
#include <set>
#include <vector>

#include "console_fixture.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"

namespace zelmor::testing {
namespace {

using Timing = ConsoleTest;

TEST_F(Timing, DelayWaitsItsMillisecondsAsAnUnsigned16BitCount) {
  backend.now = 123;
  Delay(0);
  EXPECT_EQ(backend.now, 123);
  Delay(65535);
  EXPECT_EQ(backend.now, 123 + int64_t{65535} * 1000);
  // A product of two 16-bit values that wraps, as the game's pacing computes it, still waits its count.
  Delay(static_cast<uint16_t>(-1 * 30));
  EXPECT_EQ(backend.now, 123 + int64_t{65535} * 1000 + int64_t{65506} * 1000);
}

TEST_F(Timing, ChannelZeroCountsDownOncePerTimerClock) {
  struct Reading {
    int64_t micros;
    uint16_t count;
    uint16_t ticks;
  };
  // Counts elapsed = micros * 1193182 / 10^6, rounded down; count = 65535 - counts mod 65536.
  const Reading readings[] = {
      {0, 65535, 0},
      {1, 65534, 0},       // 1.19 counts
      {1000, 64342, 0},    // 1193 counts
      {54924, 1, 0},       // 65534 counts
      {54925, 0, 0},       // 65535 counts
      {54926, 65535, 1},   // 65536 counts: the first tick
      {1000000, 52001, 18},  // 1193182 counts = 18 ticks + 13534
      {3600000000, 36383, 7},  // an hour: 4295455200 counts = 65543 ticks (low 16 bits 7) + 29152
      {17280000000000, 55295, 35735},  // 200 days: the counts still fit, however long the clock has run
  };
  for (const Reading& r : readings) {
    backend.now = r.micros;
    EXPECT_EQ(PitLatchCount(), r.count) << r.micros;
    EXPECT_EQ(BiosTickCount(), r.ticks) << r.micros;
  }
}

TEST_F(Timing, ARestartStartsTheCountInPhaseAndTheTicksContinue) {
  backend.now = 100000;  // 119318 counts: tick 1, 53782 counts into it
  EXPECT_EQ(BiosTickCount(), 1);
  PitRestart();
  EXPECT_EQ(PitLatchCount(), 65535);
  EXPECT_EQ(BiosTickCount(), 1);
  backend.now += 54925;  // 65535 counts since the restart
  EXPECT_EQ(PitLatchCount(), 0);
  EXPECT_EQ(BiosTickCount(), 1);
  backend.now += 1;
  EXPECT_EQ(PitLatchCount(), 65535);
  EXPECT_EQ(BiosTickCount(), 2);
  // Ten minutes later the reading is still exactly what the elapsed time gives: no drift.
  backend.now = 100000 + 600000000;
  const int64_t counts = int64_t{600000000} * kPitHz / 1000000;
  EXPECT_EQ(PitLatchCount(), 65535 - counts % kCountsPerTick);
  EXPECT_EQ(BiosTickCount(), static_cast<uint16_t>(1 + counts / kCountsPerTick));
  // A second restart keeps the tick count where it stood.
  const uint16_t ticks = BiosTickCount();
  PitRestart();
  backend.now += 2;
  EXPECT_EQ(BiosTickCount(), ticks);
  EXPECT_EQ(PitLatchCount(), 65533);
}

TEST_F(Timing, TonesOf18HzOrLessAreIgnored) {
  Sound(18);
  EXPECT_EQ(machine().speakerHz, 0);
  EXPECT_TRUE(machine().speakerTimeline.empty());
  backend.now = 1000;
  Sound(19);
  backend.now = 2000;
  Sound(4);  // the reveal's lowest tones: the tone sounding goes on
  Sound(0);
  EXPECT_EQ(machine().speakerHz, 19);
  backend.now = 3000;
  NoSound();
  const std::vector<SpeakerEdge> expected = {{1000, 19}, {3000, 0}};
  ASSERT_EQ(machine().speakerTimeline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(machine().speakerTimeline[i].micros, expected[i].micros) << i;
    EXPECT_EQ(machine().speakerTimeline[i].hz, expected[i].hz) << i;
  }
  EXPECT_EQ(backend.speakerChanges, 2);
}

TEST_F(Timing, TheTimelineHoldsOnlyRealChanges) {
  backend.now = 500;
  NoSound();                 // already silent
  Sound(400);
  Sound(400);                // no change
  backend.now = 900;
  Sound(300);
  Sound(600);                // same moment: replaces the 300
  backend.now = 1200;
  NoSound();
  Sound(200);
  NoSound();                 // a tone of no length leaves nothing
  const std::vector<SpeakerEdge> expected = {{500, 400}, {900, 600}, {1200, 0}};
  ASSERT_EQ(machine().speakerTimeline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(machine().speakerTimeline[i].micros, expected[i].micros) << i;
    EXPECT_EQ(machine().speakerTimeline[i].hz, expected[i].hz) << i;
  }
  EXPECT_EQ(machine().speakerHz, 0);
}

TEST_F(Timing, RandomStaysInRangeAndRepeatsForASeed) {
  for (const int n : {-5, 0}) EXPECT_EQ(Random(n), 0);
  EXPECT_EQ(Random(1), 0);

  SetRandomSeed(1, true);
  std::vector<int> first;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int value = Random(15);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 15);
    first.push_back(value);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 15u);  // every value comes up
  SetRandomSeed(1, true);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random(15), first[i]) << i;

  const int big = 2147483647;
  for (int i = 0; i < 100; ++i) {
    const int value = Random(big);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, big);
  }
}

TEST_F(Timing, RandomizeSeedsFromTheClockUnlessTheSeedIsFixed) {
  SetRandomSeed(7, true);
  const uint32_t seeded = machine().randSeed;
  backend.now = 987654321;
  Randomize();
  EXPECT_EQ(machine().randSeed, seeded);

  SetRandomSeed(7, false);
  Randomize();
  const uint32_t atOneTime = machine().randSeed;
  backend.now += 1;
  Randomize();
  EXPECT_NE(machine().randSeed, atOneTime);
  EXPECT_NE(atOneTime, seeded);
}

// Small seeds differ only in their low bits; mixed, each one starts a game of its own.
TEST_F(Timing, NeighbouringSeedsDrawDifferentFirstVelocities) {
  std::set<int> firstDraws;
  std::set<std::vector<int>> firstFour;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SetRandomSeed(seed, true);
    std::vector<int> draws;
    for (int i = 0; i < 4; ++i) draws.push_back(Random(16) - 5);
    firstDraws.insert(draws[0]);
    firstFour.insert(draws);
  }
  EXPECT_GE(firstDraws.size(), 6u);
  EXPECT_EQ(firstFour.size(), 12u);
}

}  // namespace
}  // namespace zelmor::testing

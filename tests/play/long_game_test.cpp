// A scripted game of several cuts: an L that shuts the bouncing line into the top-left part of the field,
// a straight cut down the field, and a long zigzag with more turns than the DOS game's Trail held and more
// probes than its probe array held. Between keys the score must agree with the screen.
#include <algorithm>

#include "platform/pc/clock.h"
#include "play_fixture.h"

namespace zelmor::play_test {
namespace {

int maxTrail = 0, maxProbes = 0, checks = 0;

void CheckBetweenKeys() {
  maxTrail = std::max<int>(maxTrail, Game.trailCount);
  maxProbes = std::max<int>(maxProbes, Game.probeCount);
  if (Game.trailCount != 0 || Game.stepsOnRed != 0) return;  // a cut is open: its trail is on the field
  ++checks;
  EXPECT_EQ(Game.PercentCleared, PercentOfSamples(ClaimedSamples())) << "at clock " << ClockMicros();
  EXPECT_EQ(Game.Score, Game.PercentCleared * 10 + Game.LevelBaseScore);
}

// One step a millisecond: each wait is the number of steps before the next key.
constexpr const char* kCuts = R"(
  Left  wait:80    # along the bottom band to x 24
  Up    wait:59    # up the left band to y 150
  Right wait:69    # into the field along y 150 to x 300 ...
  Up    wait:45    # ... and up to the top band: the L closes off the part the line is in
  Right wait:50    # along the top band to x 500
  Down  wait:110   # straight down the field to the bottom band
  Left  wait:125   # back along the bottom band to x 24
  Up    wait:9     # to y 300
  Right wait:89    # the zigzag: right along y 300 to x 380,
  Up    wait:10
  Left  wait:75    # back along y 270 to x 80,
  Up    wait:10
  Right wait:75    # along y 240,
  Up    wait:10
  Left  wait:75    # along y 210,
  Up    wait:10
  Right wait:5     # a step aside,
  Up               # and up to the L's border at y 150
)";

using LongGame = PlayTest;

TEST_F(LongGame, SeveralCutsKeepScoreAndScreenInAgreement) {
  maxTrail = maxProbes = checks = 0;
  ParkLine(140, 80, 200, 100);
  afterSteer = CheckBetweenKeys;
  const ProgramEnd end = Run(kCuts, 100);
  EXPECT_EQ(end.reason, EndReason::KeysExhausted);
  EXPECT_GT(maxTrail, 7);
  EXPECT_GT(maxProbes, 250);
  EXPECT_GE(checks, 3);
  EXPECT_EQ(Game.playerX, 100);
  EXPECT_EQ(Game.playerY, 21);
  EXPECT_EQ(Game.trailCount, 0) << "the zigzag was captured";
  CheckBetweenKeys();

  // Every captured part is filled in a colour that is neither red nor blue; the rest is red.
  struct Point {
    int x, y;
  };
  for (const Point p : {Point{100, 60}, Point{550, 200}, Point{60, 250}, Point{200, 225}, Point{200, 285}}) {
    EXPECT_NE(Pixel(p.x, p.y), Red) << p.x << "," << p.y;
    EXPECT_NE(Pixel(p.x, p.y), Blue) << p.x << "," << p.y;
  }
  for (const Point p : {Point{200, 180}, Point{200, 255}, Point{450, 250}, Point{200, 315}}) {
    EXPECT_EQ(Pixel(p.x, p.y), Red) << p.x << "," << p.y;
  }
  EXPECT_GT(Game.PercentCleared, 30);
  EXPECT_EQ(Game.level, 1);
}

}  // namespace
}  // namespace zelmor::play_test

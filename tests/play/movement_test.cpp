// Steering and the movement loop, played through key scripts: one marker step a millisecond, the line
// parked out of the way. A run ended with `until` stops inside the tick of pass N + 1, after N steps.
#include "play_fixture.h"

namespace zelmor::play_test {
namespace {

class Movement : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    ParkLine(500, 60, 560, 80);
  }
};

TEST_F(Movement, TheFirstStepTakesTheStartMarkerAwayWithoutATrace) {
  Run("Right", 1000, 4);
  EXPECT_EQ(Game.playerX, 332);
  for (int y = 326; y <= 328; ++y) {
    for (int x = 316; x <= 320; ++x) EXPECT_EQ(Pixel(x, y), Blue) << x << "," << y;
  }
  // The marker shows yellow over blue.
  EXPECT_EQ(Pixel(330, 327), Yellow);
}

TEST_F(Movement, AReversalCostsTheCutOnRedButNotOnBlue) {
  // Up into the field, then Down while on red: the life is lost and the marker starts again.
  Run("Up wait:20 Down", 300);
  EXPECT_EQ(Game.playerX, 320);
  EXPECT_EQ(Game.playerY, 327);
  EXPECT_EQ(Game.trailCount, 0);
  EXPECT_FALSE(Game.hitFlag);

  // On the band a reversal is only a reversal: the marker runs back to its stop at x 24.
  Run("Right wait:10 Left", 200);
  EXPECT_EQ(Game.playerX, 24);
  EXPECT_EQ(Game.playerY, 327);
}

// Up, right, a little down and back left across the first leg: the marker touches the probes beside its
// own trail, and the cut costs a life as if the line had touched it.
TEST_F(Movement, CrossingItsOwnTrailCostsALife) {
  Run("Up wait:40 Right wait:10 Down wait:5 Left", 200, 400);
  EXPECT_EQ(Game.lives, 5);
  EXPECT_EQ(Game.playerX, 320);
  EXPECT_EQ(Game.playerY, 327);
  EXPECT_EQ(Game.trailCount, 0);
}

TEST_F(Movement, CountedStepsAndTurnsMakeTheTrail) {
  // Up: 324 is blue, 321 is the first counted step (vertex 1 the position before it). Every turn after
  // that is a corner, the one after that single counted step too: the Trail follows the marker.
  Run("Up wait:2 Right wait:10 Up", 1000, 2 + 10 + 5 + 1);
  EXPECT_EQ(Game.trailCount, 3);
  EXPECT_EQ(Game.trailX[1], 320);
  EXPECT_EQ(Game.trailY[1], 324);
  EXPECT_EQ(Game.trailX[2], 320);
  EXPECT_EQ(Game.trailY[2], 321);
  EXPECT_EQ(Game.trailX[3], 360);
  EXPECT_EQ(Game.trailY[3], 321);
  EXPECT_EQ(Game.playerY, 321 - 15);
  // Two keys since the reset: no probes for the first 11 counted steps, then one a step.
  EXPECT_EQ(Game.stepsOnRed, 1 + 10 + 5);
  EXPECT_EQ(Game.nextProbeStep, 1 + 3 * 5 + Game.probeCount);
  // On a counted step the trail is drawn behind the marker: LightCyan over red shows white.
  EXPECT_EQ(Pixel(338, 321), White);
  // Where two trail steps meet, the LightCyan is drawn twice and shows red again.
  EXPECT_EQ(Pixel(340, 320), Red);
}

// Below a blue line at y 315 the first step into the red does not count (two steps beyond lies blue);
// the turn there is still a corner, and the Trail begins on the band where the marker left it.
TEST_F(Movement, TheTrailBeginsWhereTheMarkerLeavesTheBorder) {
  SetFillStyle(SolidFill, Blue);
  Bar(40, 314, 600, 316);
  Run("Up wait:2 Right", 1000, 2 + 10);
  ASSERT_EQ(Game.playerY, 321);
  EXPECT_EQ(Game.trailCount, 2);
  EXPECT_EQ(Game.trailX[1], 320);
  EXPECT_EQ(Game.trailY[1], 324);
  EXPECT_EQ(Game.trailX[2], 320);
  EXPECT_EQ(Game.trailY[2], 321);
  EXPECT_GT(Game.stepsOnRed, 5) << "the steps along the row count";
}

// A blue line across the marker's way up: reached after one counted step the cut is over and its step
// taken back, after two it is captured on that very pass and the marker shows again on the new border.
TEST_F(Movement, ReachingBlueCapturesOnlyAfterMoreThanOneCountedStep) {
  struct Case {
    int lineY;
    int steps;
    bool captured;
  };
  for (const Case c : {Case{315, 4, false}, Case{312, 5, true}}) {
    SetUp();
    SetFillStyle(SolidFill, Blue);
    Bar(40, c.lineY - 1, 600, c.lineY + 1);
    Run("Up", 1000, c.steps + 1);
    EXPECT_EQ(Game.playerY, c.lineY);
    if (c.captured) {
      EXPECT_EQ(Game.trailCount, 0);
      EXPECT_EQ(Game.stepsOnRed, 0);
      EXPECT_NE(Pixel(200, c.lineY + 4), Red) << "the strip below the line is filled";
      EXPECT_EQ(Pixel(320, c.lineY + 1), Yellow) << "the marker over the closed trail";
    } else {
      EXPECT_EQ(Game.trailCount, 0);
      EXPECT_EQ(Game.stepsOnRed, 0);
      EXPECT_EQ(Pixel(200, c.lineY + 4), Red);
      EXPECT_EQ(Pixel(320, c.lineY + 5), Red) << "the counted step 321 to 318 is gone";
    }
  }
}

TEST_F(Movement, AKeyAlongTheRunOnlyPutsTheProbesOffAndAtTheStopCostsOneTick) {
  Run("Right wait:300 Right", 1);
  EXPECT_EQ(Game.playerX, 616);
  EXPECT_EQ(Game.nextProbeStep, 11);
  // Up from the corner moves again: x no longer stops the marker.
  Run("Up", 1000, 5);
  EXPECT_EQ(Game.playerX, 616);
  EXPECT_EQ(Game.playerY, 327 - 12);
}

// A cut that runs round over its own trail (its grid points show red again where two steps met) is not
// bounded by the field: when its turns would fill the Trail, the cut fails like a touched one, and the
// probes simply stop at their capacity.
TEST_F(Movement, ACutThatWouldOverfillItsTrailFails) {
  const auto turnUpWith = [this](int trailCount, int64_t untilMs) {
    Game.playerY = Game.prevY = 201;  // running right across the field
    Game.colorAhead = Red;
    Game.dirX = 4;
    Game.dirY = 0;
    Game.stepsOnRed = 30;
    Game.trailCount = static_cast<int16_t>(trailCount);
    Game.trailX[trailCount] = 40;  // the last corner lies elsewhere
    Run("Up", 1000, untilMs);
  };
  turnUpWith(kTrailCapacity - 3, 2);
  EXPECT_EQ(Game.trailCount, kTrailCapacity - 2) << "a turn that fits is recorded, with room to close";
  EXPECT_EQ(Game.lives, 6);

  ResetMarker();
  turnUpWith(kTrailCapacity - 2, 300);
  EXPECT_EQ(Game.lives, 5) << "the turn that would not fit cost the cut";
  EXPECT_EQ(Game.trailCount, 0);
  EXPECT_EQ(Game.playerY, 327);

  Game.probeCount = kProbeCapacity;
  Game.stepsOnRed = Game.nextProbeStep = 40;
  TickLine();
  EXPECT_EQ(Game.probeCount, kProbeCapacity);
}

}  // namespace
}  // namespace zelmor::play_test

// The speed calibration: the factor for a measured time, the clock it shows while it measures, and what it
// measures on the headless backend's virtual clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/calibration.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell/main_flow.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

TEST(CalibrationFactor, IsSevenAndAHalfSecondsOverTheMeasuredTimeRounded) {
  const struct {
    uint16_t seconds, milli;
    int16_t factor;
  } cases[] = {
      {6, 400, 1},  {5, 0, 2},     {15, 0, 1},    {15, 1, 0},    {5, 1, 1},    {3, 0, 3},
      {2, 143, 3},  {2, 142, 4},   {0, 1, 7500},  {65535, 999, 0},
      {0, 0, 1},  // no time at all: the waits are taken as they come
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalibrationFactorFor(c.seconds, c.milli), c.factor) << c.seconds << " s " << c.milli << " ms";
  }
}

constexpr int64_t kTitleRevealMs = 25 * 30;  // Space is read when the title has risen

using Calibration = ShellTest;

TEST_F(Calibration, HeadlessTheSixtyFourWaitsTakeSixPointFourSecondsAndTheFactorIsOne) {
  const GameRun run = Play("Space", 10000);
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);  // waiting for the name
  EXPECT_EQ(Game.CalibrationFactor, 1);
  EXPECT_EQ(Game.measuredSeconds, 6);
  EXPECT_GE(Game.measuredMilli, 399);
  EXPECT_LE(Game.measuredMilli, 401);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  // The sign-in's reveal follows at once.
  EXPECT_EQ(run.clockMicros, (kTitleRevealMs + 6400 + 750) * 1000);
}

TEST_F(Calibration, TheClockFaceWithItsShadowHandsAndTitles) {
  // 150 ms into the measurement: the hour hand at 12, the minute hand shown at 12 over it.
  Run(RunZelmor, "Space", 5000, kTitleRevealMs + 150);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
  EXPECT_EQ(PixelOf(10, 10), Blue);
  EXPECT_EQ(PixelOf(325, 100), White);     // inside the face
  EXPECT_EQ(PixelOf(325 + 80, 160), Red);  // its rim
  EXPECT_EQ(PixelOf(324, 140), DarkGray);  // the hour hand, three pixels wide
  EXPECT_EQ(PixelOf(326, 140), DarkGray);
  EXPECT_EQ(PixelOf(325, 140), White);     // where the minute hand crosses it
  EXPECT_EQ(PixelOf(325, 120), DarkGray);  // the minute hand alone
  // The shadow shows as a dotted crescent at the lower right.
  int dots = 0;
  for (int y = 166; y <= 174; ++y) {
    for (int x = 407; x <= 413; ++x) {
      const uint8_t p = PixelOf(x, y);
      EXPECT_TRUE(p == LightGray || p == Black) << x << "," << y << " is " << int{p};
      dots += p == LightGray ? 1 : 0;
    }
  }
  EXPECT_GE(dots, 4);
  int titleRed = 0;
  for (int y = 55; y < 80; ++y) {
    for (int x = 220; x < 420; ++x) titleRed += PixelOf(x, y) == Red ? 1 : 0;
  }
  EXPECT_GT(titleRed, 100);
}

}  // namespace
}  // namespace zelmor::shell_test

// Graphics start-up and the lead-in from the title to the game screen.
#include <gtest/gtest.h>

#include "gfx/graphics_startup.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell_harness.h"
#include "timer/interval_timer.h"

namespace zelmor::shell_test {
namespace {

using Startup = ShellTest;

TEST_F(Startup, InitGraphicsSetsTheStartUpValues) {
  // Values a previous game could have left behind.
  Game.level = 7;
  Game.HighScore = 1234;
  Game.CalibrationFactor = 0;
  Game.trailCount = 5;
  Game.hitFlag = true;
  Game.nextProbeStep = 40;
  SetRandomSeed(7, true);
  InitGraphics();
  EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
  EXPECT_EQ(Game.graphMode, VGAMed);
  EXPECT_EQ(Game.level, 1);
  EXPECT_EQ(Game.HighScore, 0);
  EXPECT_EQ(Game.CalibrationFactor, 1);
  EXPECT_EQ(Game.trailCount, 0);
  EXPECT_FALSE(Game.hitFlag);
  EXPECT_EQ(Game.nextProbeStep, 1);
  EXPECT_EQ(Game.prevX, 316);
  EXPECT_EQ(Game.prevY, 327);
  EXPECT_EQ(Timer.overheadPending, 0) << "the overhead was measured again";

  // The four velocities are the generator's next four draws, in the order X1, X2, Y1, Y2.
  SetRandomSeed(7, true);
  Randomize();
  const int expected[4] = {Random(16) - 5, Random(16) - 5, Random(16) - 5, Random(16) - 5};
  EXPECT_EQ(Game.lineVX1, expected[0]);
  EXPECT_EQ(Game.lineVX2, expected[1]);
  EXPECT_EQ(Game.lineVY1, expected[2]);
  EXPECT_EQ(Game.lineVY2, expected[3]);
}

TEST_F(Startup, LeadInShowsTheFieldTheBandsAndTheMarker) {
  // The run ends in the first tick's wait, before the line is drawn.
  const GameRun run = Play("Space \"bob\" Enter \"5\" Enter \"y\" Enter", 0);
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
  EXPECT_EQ(Game.PlayerName, "Bob");
  EXPECT_EQ(Game.speedText, "5");
  EXPECT_EQ(Game.tickDelay, 5);
  EXPECT_FALSE(Game.SoundOff);

  // The marker: white XORed over the blue band, 3 pixels thick from x 316 to 320.
  const auto isMarker = [](int x, int y) { return x >= 316 && x <= 320 && y >= 326 && y <= 328; };
  int fieldWrong = 0, bandWrong = 0, markerWrong = 0;
  int whiteTop = 0, whiteBottom = 0, whiteLeft = 0, whiteRight = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = PixelOf(x, y);
      if (x >= 40 && x <= 600 && y >= 30 && y <= 321) {
        fieldWrong += p != Red;
      } else if (isMarker(x, y)) {
        markerWrong += p != Yellow;
      } else {
        bandWrong += p != Blue && p != White && p != Black;
        if (p == White) {
          whiteTop += y < 30;
          whiteBottom += y > 321;
          whiteLeft += x < 40 && y >= 30 && y <= 321;
          whiteRight += x > 600 && y >= 30 && y <= 321;
        }
      }
    }
  }
  EXPECT_EQ(fieldWrong, 0);
  EXPECT_EQ(markerWrong, 0);
  EXPECT_EQ(bandWrong, 0);
  EXPECT_GT(whiteTop, 0);
  EXPECT_GT(whiteBottom, 0);
  EXPECT_GT(whiteLeft, 0);
  EXPECT_GT(whiteRight, 0);
}

}  // namespace
}  // namespace zelmor::shell_test

// (stub until the movement lands: the reset is complete, steering does nothing yet)
#include "play/movement.h"

#include "platform/console.h"
#include "platform/graph.h"
#include "play/bouncing_line.h"
#include "shell/game_state.h"

namespace zelmor {

void ResetMarker() {
  Game.playerX = 320;
  Game.playerY = 327;
  Game.prevX = static_cast<int16_t>(Game.playerX - 4);
  Game.prevY = Game.playerY;
  // Drawn exactly like every later marker, so the first step takes it away without a trace.
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetWriteMode(XORPut);
  SetColor(White);
  Line(320, 327, 316, 327);
  Game.hitFlag = false;
  Game.stepsOnRed = 0;
  Game.trailCount = 0;
  Game.dirX = 0;
  Game.dirY = 0;
  Game.hitX = 0;
  Game.hitY = 0;
  Game.probeCount = 0;
  Game.nextProbeStep = 1;
  NewLineVelocities();
}

void SteerMarker(uint8_t) {}

void RunMovement() {}

void AddTrailVertex(int16_t x, int16_t y) {
  Game.trailCount = static_cast<int16_t>(Game.trailCount + 1);
  Game.trailX[Game.trailCount] = x;
  Game.trailY[Game.trailCount] = y;
}

void DrawTrail(int colour) {
  AddTrailVertex(Game.playerX, Game.playerY);
  SetWriteMode(CopyPut);
  SetColor(colour);
  SetLineStyle(SolidLn, 0, ThickWidth);
  for (int i = 2; i <= Game.trailCount; ++i) {
    Line(Game.trailX[i - 1], Game.trailY[i - 1], Game.trailX[i], Game.trailY[i]);
  }
}

}  // namespace zelmor

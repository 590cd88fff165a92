// The marker and its trail. The marker runs in straight lines on its grid, one step per tick of the
// bouncing line; on red it counts its steps and draws the trail, and when it reaches blue again the cut
// is captured. Every decision reads the screen: red is open field, blue is border.
#include "play/movement.h"

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "play/bouncing_line.h"
#include "play/capture.h"
#include "play/level_change.h"
#include "play/life_loss.h"
#include "shell/game_state.h"

namespace zelmor {

namespace {

constexpr int16_t kStartX = 320, kStartY = 327;
constexpr int16_t kStepX = 4, kStepY = 3;
constexpr int kKeyProbeSkip = 5;  // every cursor key leaves the next five steps without probes

// What a cursor key does: its new run, its stop coordinates, and the two tests made while on red.
struct Steering {
  uint8_t key;
  int16_t dirX, dirY;
  int16_t limitX, limitY;  // 0: no stop on that axis
};
constexpr Steering kSteering[] = {
    {'H', 0, -kStepY, 0, 21},   // up
    {'P', 0, kStepY, 0, 333},   // down
    {'M', kStepX, 0, 616, 0},   // right
    {'K', -kStepX, 0, 24, 0},   // left
};

// The marker as a 3-pixel XOR line from its front to its rear end: drawn once it shows, drawn again it is gone.
void DrawMarker() {
  SetColor(White);
  Line(Game.playerX, Game.playerY, Game.prevX, Game.prevY);
}

// Room for the turns of a cut, keeping the closing vertices of a capture or a life loss. A cut that has
// run over itself so often that its turns would not fit fails like a cut the line has touched.
void RecordTurn() {
  const int n = Game.trailCount;
  if (Game.trailX[n] == Game.playerX && Game.trailY[n] == Game.playerY) return;  // turned again on the spot
  if (Game.trailCount < kTrailCapacity - 2) {
    AddTrailVertex(Game.playerX, Game.playerY);
  } else {
    Game.hitFlag = true;
  }
}

// A cut that reached blue again after a single counted step claims nothing: its step is taken back and
// the cut is over, so that the next one starts afresh from the border.
void EndCut() {
  EraseTrail();
  Game.trailCount = 0;
  Game.stepsOnRed = 0;
  Game.probeCount = 0;
}

}  // namespace

void ResetMarker() {
  Game.playerX = kStartX;
  Game.playerY = kStartY;
  Game.prevX = static_cast<int16_t>(Game.playerX - kStepX);
  Game.prevY = Game.playerY;
  // Drawn exactly like every later marker, so the first step takes it away without a trace.
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetWriteMode(XORPut);
  SetColor(White);
  Line(320, 327, 316, 327);
  Game.hitFlag = false;
  Game.stepsOnRed = 0;
  Game.trailCount = 0;
  Game.trailStepCount = 0;
  Game.dirX = 0;
  Game.dirY = 0;
  Game.hitX = 0;
  Game.hitY = 0;
  Game.probeCount = 0;
  Game.nextProbeStep = 1;
  NewLineVelocities();
}

void SteerMarker(uint8_t key) {
  const Steering* steering = nullptr;
  for (const Steering& s : kSteering) {
    if (s.key == key) steering = &s;
  }
  if (steering == nullptr) return;

  TurnMarker(steering->dirX, steering->dirY);
  Game.nextProbeStep = static_cast<int16_t>(Game.nextProbeStep + kKeyProbeSkip);
  Game.limitX = steering->limitX;
  Game.limitY = steering->limitY;
  RunMovement();
}

void RunMovement() {
  for (;;) {
    if (IsLevelComplete()) {
      CompleteLevel();
      return;
    }
    TickLine();
    if (Game.hitFlag) {
      LoseLife();
      return;
    }
    if (Game.playerX == Game.limitX || Game.playerY == Game.limitY) return;

    StepMarker();
    // A cut closes on the border, not where two of the line's segments only show blue over the field:
    // there it goes on, as over any pixel of the line.
    if (Game.colorAhead == Blue && Game.beneathAhead == Blue) {
      if (Game.stepsOnRed > 1) {
        CaptureArea();
        // The capture drew over the marker in copy mode.
        SetWriteMode(XORPut);
        DrawMarker();
      } else if (Game.trailCount > 0) {
        EndCut();
      }
    }
    if (KeyPressed()) return;
  }
}

void TurnMarker(int16_t dirX, int16_t dirY) {
  // A key straight against the run, on red, costs the cut.
  const bool reversal = (dirX != 0 && Game.dirX == -dirX) || (dirY != 0 && Game.dirY == -dirY);
  if (Game.colorAhead == Red && reversal) Game.hitFlag = true;
  // From the moment the marker leaves the border the Trail follows it: every change of direction is a
  // corner, so that the closed trail lies where the marker went.
  const bool changes = dirX != Game.dirX || dirY != Game.dirY;
  if (changes && Game.trailCount > 0 && !Game.hitFlag) RecordTurn();
  Game.dirX = dirX;
  Game.dirY = dirY;
}

void StepMarker() {
  const int aheadX = Game.playerX + Game.dirX, aheadY = Game.playerY + Game.dirY;
  Game.colorAhead = static_cast<int16_t>(GetPixel(aheadX, aheadY));
  Game.beneathAhead = static_cast<int16_t>(PixelBeneathLine(aheadX, aheadY));
  SetLineStyle(SolidLn, 0, ThickWidth);
  DrawMarker();
  Game.prevX = Game.playerX;
  Game.prevY = Game.playerY;
  Game.playerX = static_cast<int16_t>(Game.playerX + Game.dirX);
  Game.playerY = static_cast<int16_t>(Game.playerY + Game.dirY);
  DrawMarker();
  // Vertex 1 is where the marker left the claimed area, also when its first steps on the field do not
  // count, and when the bouncing line lay over them.
  if (Game.trailCount == 0 && (Game.colorAhead == Red || Game.beneathAhead == Red)) {
    AddTrailVertex(Game.prevX, Game.prevY);
  }
  if (Game.colorAhead != Red) return;
  // A step counts only when the field two steps beyond is red too, so the last steps before the far
  // side get no trail.
  if (GetPixel(Game.playerX + 2 * Game.dirX, Game.playerY + 2 * Game.dirY) != Red) return;
  if (Game.trailStepCount >= kTrailStepCapacity) {
    Game.hitFlag = true;  // a cut run over itself past all room, like one the line has touched
    return;
  }
  Game.stepsOnRed = static_cast<int16_t>(Game.stepsOnRed + 1);
  Game.trailStepCount = static_cast<int16_t>(Game.trailStepCount + 1);
  Game.trailSteps[Game.trailStepCount] = {Game.prevX, Game.prevY, Game.playerX, Game.playerY};
  SetColor(LightCyan);
  Line(Game.playerX, Game.playerY, Game.prevX, Game.prevY);
}

void EraseTrail() {
  SetWriteMode(XORPut);
  SetColor(LightCyan);
  SetLineStyle(SolidLn, 0, ThickWidth);
  for (int i = 1; i <= Game.trailStepCount; ++i) {
    const TrailStep& step = Game.trailSteps[i];
    Line(step.toX, step.toY, step.fromX, step.fromY);
  }
  Game.trailStepCount = 0;
}

// The Trail never grows past its room: a cut bounded by the field fits, and RecordTurn ends one that
// would not before it gets here.
void AddTrailVertex(int16_t x, int16_t y) {
  if (Game.trailCount >= kTrailCapacity) return;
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

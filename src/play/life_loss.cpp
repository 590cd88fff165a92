#include "play/life_loss.h"

#include <cstdint>

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "play/movement.h"
#include "play/play_tones.h"
#include "shell/end_menu.h"
#include "shell/game_state.h"
#include "shell/number_texts.h"

namespace zelmor {

namespace {

// The falling tones: 580 Hz down to 100 Hz in steps of 60, each for 40 ms.
constexpr int kFallFirstHz = 580, kFallStepHz = 60, kFallBelowHz = 60, kFallToneMs = 40;

// The ring: twelve rectangles around the hit point, 4 pixels wider and 3 taller each, shown for 100 ms.
constexpr int kRingCount = 12, kRingStepX = 4, kRingStepY = 3, kRingShowMs = 100;

// One step of the marker, as the first step of a cut was made.
constexpr int kStepX = 4, kStepY = 3;

// Drawn in XOR, so the second pass takes the first away and leaves the screen as it was: black over the
// red field, magenta where the ring reaches the blue bands.
void DrawRing() {
  for (int i = 1; i <= kRingCount; ++i) {
    SetColor(Red);
    Rectangle(Game.hitX - kRingStepX * i, Game.hitY - kRingStepY * i, Game.hitX + kRingStepX * i,
              Game.hitY + kRingStepY * i);
  }
}

// The line's segments were drawn in XOR; drawn once more they are gone.
void EraseBouncingLine() {
  SetLineStyle(SolidLn, 0, 2);
  for (int i = 1; i <= Game.historyCount; ++i) {
    SetColor(Game.historyColor[i]);
    Line(Game.historyX1[i], Game.historyY1[i], Game.historyX2[i], Game.historyY2[i]);
  }
  Game.historyCount = 0;
}

// The trail's first step was laid in LightCyan XOR over what lay there, often partly the blue border;
// drawn once more it gives those pixels back. Vertex 1 moves one step along the first leg, so the red
// paint that follows starts beyond the border.
void UndoFirstTrailStep() {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(LightCyan);
  bool moved = false;
  int16_t startX = 0, startY = 0;
  const auto from = [&] {
    moved = true;
    startX = Game.trailX[1];
    startY = Game.trailY[1];
  };
  // Each test sees vertex 1 as the tests before it have left it.
  if (Game.trailY[1] > Game.trailY[2]) {
    from();
    Game.trailY[1] = static_cast<int16_t>(Game.trailY[1] - kStepY);
  }
  if (Game.trailY[1] < Game.trailY[2]) {
    from();
    Game.trailY[1] = static_cast<int16_t>(Game.trailY[1] + kStepY);
  }
  if (Game.trailX[1] > Game.trailX[2]) {
    from();
    Game.trailX[1] = static_cast<int16_t>(Game.trailX[1] - kStepX);
  }
  if (Game.trailX[1] < Game.trailX[2]) {
    from();
    Game.trailX[1] = static_cast<int16_t>(Game.trailX[1] + kStepX);
  }
  // Vertex 1 on vertex 2 has no first leg: there is no step to undo.
  if (moved) Line(startX, startY, Game.trailX[1], Game.trailY[1]);
}

// A cut that never counted a step has laid no trail: only the marker, drawn in XOR, is taken away.
void RemoveMarker() {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetWriteMode(XORPut);
  SetColor(White);
  Line(Game.playerX, Game.playerY, Game.prevX, Game.prevY);
  SetWriteMode(CopyPut);
}

// The lives number is wiped in blue on the blue band, text and shadow, before the new one is drawn.
void ShowLivesLost() {
  constexpr StatusPlace at = kLivesValuePlace;
  SetTextStyle(SmallFont, HorizDir, 5);
  SetColor(Blue);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, Game.livesText);
  OutTextXY(at.x, at.y, Game.livesText);
  Game.lives = static_cast<int16_t>(Game.lives - 1);
  Game.livesText = IntText(Game.lives);
  SetColor(Black);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, Game.livesText);
  SetColor(White);
  OutTextXY(at.x, at.y, Game.livesText);
}

}  // namespace

void LoseLife() {
  // Vertex 1 is recorded on the first counted red step; without it the cut has left nothing on the field
  // but the marker, and vertex 2 would be a corner of some earlier cut.
  const bool trailLaid = Game.trailCount > 0;
  AddTrailVertex(Game.playerX, Game.playerY);
  for (int hz = kFallFirstHz; hz > kFallBelowHz; hz -= kFallStepHz) {
    PlayTone(static_cast<uint16_t>(hz), kFallToneMs);
  }
  // A probe has put the hit point on the trail; a reversal on red leaves it at 0, and the ring then
  // surrounds the marker.
  if (Game.hitX == 0) {
    Game.hitX = Game.playerX;
    Game.hitY = Game.playerY;
  }
  SetLineStyle(SolidLn, 1, 2);
  DrawRing();
  CalibratedDelay(kRingShowMs);
  DrawRing();
  EraseBouncingLine();
  if (trailLaid) {
    UndoFirstTrailStep();
    // The rest of the trail, the marker on it and the trail's corners become red field again.
    DrawTrail(Red);
  } else {
    RemoveMarker();
  }
  ShowLivesLost();
  // "-1" stands in the status bar while the menu opens.
  if (Game.lives < 0) EndOfGameMenu();
  ResetMarker();
}

}  // namespace zelmor

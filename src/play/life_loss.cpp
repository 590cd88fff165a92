#include "play/life_loss.h"

#include <cstdint>

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "play/bouncing_line.h"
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
  DrawLineTail();
  Game.historyCount = 0;
}

// The marker, drawn in XOR, is taken away.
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
  // Every step of the trail was drawn in XOR, and so was the marker: drawn once more, they give the bands
  // and the field back exactly as they were before the cut, wherever it ran.
  EraseTrail();
  RemoveMarker();
  ShowLivesLost();
  // "-1" stands in the status bar while the menu opens.
  if (Game.lives < 0) EndOfGameMenu();
  ResetMarker();
}

}  // namespace zelmor

// (stub until the level change lands: the field is simply drawn afresh)
#include "play/level_change.h"

#include "gfx/frames.h"
#include "play/movement.h"
#include "shell/game_state.h"

namespace zelmor {

void CompleteLevel() {
  DrawPlayfieldFrame();
  Game.PercentCleared = 0;
  Game.LevelBaseScore = Game.Score;
  DrawStatusBar();
  ResetMarker();
}

void AwardBonusLife() {}

}  // namespace zelmor

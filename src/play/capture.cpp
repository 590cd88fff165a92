// (stub until the capture lands: the cut is forgotten, nothing is filled)
#include "play/capture.h"

#include "platform/graph.h"
#include "shell/game_state.h"

namespace zelmor {

void CaptureArea() {
  SetWriteMode(CopyPut);
  Game.hitFlag = false;
  Game.stepsOnRed = 0;
  Game.trailCount = 0;
  Game.nextProbeStep = 1;
  Game.probeCount = 0;
}

bool IsLevelComplete() {
  const Real p = Game.PercentCleared;
  return (p > 65 && Game.level == 1) || (p > 60 && Game.level == 2) || (p > 55 && Game.level == 3) ||
         (p > 50 && Game.level >= 4);
}

}  // namespace zelmor

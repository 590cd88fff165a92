// The game's invariants, checked at the moments the wrapped game procedures give: the share of claimed
// sample points, score and status texts, the level bonus, a field of red, blue and fills only, the closing
// trail over every step the cut drew, and after a life loss the screen exactly as before the cut.
#pragma once

#include "shell/game_state.h"

namespace zelmor::soak {

// At the start of every pass of the movement loop: the trail step counted on the pass before.
void NoteCountedStep();
void BeforeCapture();
void AfterCapture();
void BeforeLifeLoss();
void AfterLifeLoss();
// The screen as the next cut finds it: no cut, no line, no marker.
void KeepField();

// A completed level (1 to 9) gives 1000 points and a life, and the next level starts from that score on a
// fresh field.
struct LevelStart {
  Real score = 0, highScore = 0;
  int lives = 0, level = 0;
};
LevelStart BeforeLevelEnd();
void AfterLevelEnd(const LevelStart& before);

}  // namespace zelmor::soak

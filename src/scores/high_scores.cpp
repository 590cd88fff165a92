// (stub until the high-score table lands: the default table, and its screen without the table on it)
#include "scores/high_scores.h"

#include "platform/console.h"
#include "shell/screens/text_screen_image.h"
#include "shell/text_screens.h"

namespace zelmor {

void LoadHighScores() {
  for (int i = 1; i <= TableSize; ++i) {
    Game.HighScoreTable[i].name = "NoName";
    Game.HighScoreTable[i].score = 0;
  }
}

void ShowHighScores() {
  RevealScreen(HighScoreImage);
  Game.LastKey = ReadKey();
}

}  // namespace zelmor

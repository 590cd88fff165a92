#include "shell/end_menu.h"

#include <cstdint>
#include <string_view>

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "scores/high_scores.h"
#include "shell/game_state.h"
#include "shell/sign_in.h"
#include "shell/text_screens.h"

namespace zelmor {

namespace {

// Four falling sweeps of six tones: 380 Hz down to 80 Hz in steps of 60.
constexpr int kSweeps = 4;
constexpr int kSweepTopHz = 380, kSweepStepHz = 60, kSweepFloorHz = 60;
constexpr int kSweepToneMs = 40;
constexpr int kBlinkMs = 100;  // hidden this long, then shown this long, per look at the keyboard

constexpr int kPanelTextSize = 2;
constexpr int16_t kNameY = 82;
constexpr int kNameCentreX = 310, kNameHalfWidthPerChar = 3;

struct Answer {
  uint8_t key;
  std::string_view text;
  int16_t y;
  int colour;
};
constexpr int16_t kAnswerX = 205;
// Top to bottom; each answer's key letter is its first character and blinks at the answer's place.
constexpr Answer kAnswers[] = {
    {'N', "N leave me alone !", 140, Black},
    {'Y', "Y bring em on for more !", 160, Green},
    {'S', "S look at high scores !", 180, Blue},
    {'R', "R reset game options !", 200, Yellow},
};

constexpr int16_t kNewGameLives = 6;

void PlaySweeps() {
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (int hz = kSweepTopHz; hz > kSweepFloorHz; hz -= kSweepStepHz) {
      Sound(static_cast<uint16_t>(hz));
      Delay(static_cast<uint16_t>(Game.CalibrationFactor * kSweepToneMs));
      NoSound();
    }
  }
}

void ShowMenu() {
  DrawMenuFrame();
  const int16_t nameX = static_cast<int16_t>(kNameCentreX - kNameHalfWidthPerChar * Game.PlayerName.size());
  DrawShadowText(nameX, kNameY, Yellow, TriplexFont, kPanelTextSize, Game.PlayerName);
  DrawShadowText(190, 110, Green, TriplexFont, kPanelTextSize, "Would you like to play again?");
  for (const Answer& answer : kAnswers) {
    DrawShadowText(kAnswerX, answer.y, answer.colour, TriplexFont, kPanelTextSize, answer.text);
  }
}

bool IsAnswer(uint8_t key) {
  for (const Answer& answer : kAnswers) {
    if (answer.key == key) return true;
  }
  return false;
}

// The key letters go red on the red panel and come back, and between the two the keyboard is looked at
// once, so the letters are in view when an answer is read. Keys that answer nothing are dropped; a key of
// two codes is read one code per cycle.
void BlinkUntilAnswered() {
  for (;;) {
    SetColor(Red);
    for (const Answer& answer : kAnswers) {
      const char letter[] = {static_cast<char>(answer.key)};
      OutTextXY(kAnswerX, answer.y, std::string_view(letter, 1));
      OutTextXY(kAnswerX + kShadowDX, answer.y + kShadowDY, std::string_view(letter, 1));
    }
    Delay(static_cast<uint16_t>(Game.CalibrationFactor * kBlinkMs));
    for (const Answer& answer : kAnswers) {
      DrawShadowText(kAnswerX, answer.y, answer.colour, TriplexFont, kPanelTextSize, answer.text.substr(0, 1));
    }
    Delay(static_cast<uint16_t>(Game.CalibrationFactor * kBlinkMs));
    if (KeyPressed()) {
      Game.LastKey = UpCase(ReadKey());
      if (IsAnswer(Game.LastKey)) return;
    }
  }
}

// A new game at level 1 with the same player: the best score of the run, the name, the settings and the
// calibration stay.
void StartNewGame() {
  SetGraphMode(Game.graphMode);
  if (Game.lives < kNewGameLives) {
    Game.livesText = "6";
    Game.lives = kNewGameLives;
  }
  Game.LevelBaseScore = 0;
  // The game before leaves its score and share behind; a share above the threshold would complete the
  // new game's first level at once.
  Game.Score = 0;
  Game.PercentCleared = 0;
  Game.level = 1;
  Game.levelText = "1";
  Game.tickDelay = Game.SpeedSetting;
  Game.historyCount = 0;  // the old segments went with the cleared screen
  DrawPlayfieldFrame();
  DrawStatusBar();
}

}  // namespace

namespace {
bool gameOverShown = false;
}  // namespace

bool GameOverShown() { return gameOverShown; }
void SetGameOverShown(bool shown) { gameOverShown = shown; }

void EndOfGameMenu() {
  SetWriteMode(CopyPut);
  if (!Game.SoundOff) PlaySweeps();
  for (;;) {
    ShowMenu();
    SetGameOverShown(true);
    BlinkUntilAnswered();
    if (Game.LastKey == 'Y' || Game.LastKey == 'R') break;
    // N and S: the run's best score goes into the table as the file holds it. N saves it, with the file
    // locked from the reading on, so that another game saving its own result at the same moment keeps it.
    RestoreCrtMode();
    if (Game.LastKey == 'N') LockHighScores();
    LoadHighScores();
    EnterHighScore(Game.PlayerName, Game.HighScore);
    if (Game.LastKey == 'N') {
      SaveHighScores();
      UnlockHighScores();
      ShowFarewellScreen();
    }
    // S: the table with the score in it, but the file as it was; then the menu again without the sweeps.
    TextBackground(Blue);
    ClrScr();
    ShowHighScores();
    SetGraphMode(Game.graphMode);
  }
  SetGameOverShown(false);
  if (Game.LastKey == 'R') SignInDialog();  // LastKey "R": the name stays
  StartNewGame();
}

}  // namespace zelmor

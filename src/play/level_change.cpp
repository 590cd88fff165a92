#include "play/level_change.h"

#include <cstdint>
#include <string_view>

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "play/movement.h"
#include "play/play_tones.h"
#include "shell/game_state.h"
#include "shell/number_texts.h"
#include "shell/text_screens.h"

namespace zelmor {

namespace {

constexpr int kLastLevel = 10;
constexpr Real kLevelBonus = 1000.0;

// A text of the message panel: drawn in Triplex over a black shadow 2 right and 1 down, and hidden by
// drawing it again in the panel's red, which leaves the shadow standing.
struct PanelText {
  int16_t x, y;
  int colour;
  int size;
  std::string_view text;
};

constexpr PanelText kCompletedLevel{170, 150, Cyan, 2, "You have completed level"};
constexpr PanelText kBeginLevel{170, 180, Green, 2, "Press any key to begin level"};
// Over the first three words of the prompt above, so they blink while the rest of it and the number stay.
constexpr PanelText kPressAnyKey{170, 180, Green, 2, "Press any key"};
constexpr PanelText kOrderAd{140, 260, Red, 4, "ORDER VERSION 3.0 FOR"};
constexpr PanelText kBonusRoundAd{155, 290, Red, 4, "A BONUS ROUND HERE"};
constexpr PanelText kGainedLife{230, 210, Yellow, 2, "YOU GAINED A LIFE"};
constexpr PanelText kCompletedGame{180, 170, Green, 2, "You have completed the game"};
constexpr PanelText kAdvancedAd{155, 290, Red, 4, "FOR ADVANCED LEVELS"};
constexpr PanelText kFinalPressAnyKey{260, 210, LightBlue, 2, "Press any key"};

// The numbers stand right of their texts.
constexpr int16_t kCompletedLevelNumberX = 440, kBeginLevelNumberX = 470;

// The player's name, centred by a rule of thumb: 3 pixels a character after levels 1-9, 2 after the last.
constexpr int16_t kNameCentreX = 310;
constexpr int kNameHalfWidth = 3, kFinalNameHalfWidth = 2;
constexpr int16_t kNameY = 120, kFinalNameY = 130;

// "CONGRATS" in Triplex 2 with its own shadow, 3 pixels right and 3 down.
constexpr std::string_view kCongrats = "CONGRATS";
constexpr int16_t kCongratsX = 277, kCongratsY = 89, kCongratsShadowX = 280, kCongratsShadowY = 92;

// "1000 BONUS" running upwards on both sides of the panel, each over its own shadow.
constexpr std::string_view kBonusText = "1000 BONUS";
struct BonusPlace {
  int16_t shadowX, shadowY, x, y;
};
constexpr BonusPlace kBonusPlaces[] = {{123, 98, 120, 100}, {522, 98, 520, 100}};

// The tones: the fanfare four times 180-360 Hz, the final sweep 100-640 Hz, the bonus flash 100 and 300 Hz.
constexpr int kFanfareCount = 4, kFanfareFirstHz = 180, kFanfareBelowHz = 420, kFanfareStepHz = 60;
constexpr int kFanfareToneMs = 40;
constexpr int kFinalFirstHz = 100, kFinalBelowHz = 700, kFinalStepHz = 60, kFinalToneMs = 60;
constexpr int kFlashCount = 3;
constexpr uint16_t kFlashLowHz = 100, kFlashHighHz = 300;
constexpr int kFlashToneMs = 40;
constexpr int kBlinkMs = 100;

// The levels on which play gets faster.
constexpr bool SpeedsUp(int level) { return level == 3 || level == 6; }

void Show(const PanelText& t) { DrawShadowText(t.x, t.y, t.colour, TriplexFont, t.size, t.text); }

void Hide(const PanelText& t) {
  SetColor(Red);
  OutTextXY(t.x, t.y, t.text);
}

void ShowAt(int16_t x, const PanelText& beside, std::string_view text) {
  DrawShadowText(x, beside.y, beside.colour, TriplexFont, beside.size, text);
}

void ShowName(int halfWidth, int16_t y) {
  const int x = kNameCentreX - halfWidth * Game.PlayerName.size();
  DrawShadowText(static_cast<int16_t>(x), y, Yellow, TriplexFont, 2, Game.PlayerName);
}

void ShowCongrats() {
  SetTextStyle(TriplexFont, HorizDir, 2);
  SetColor(Black);
  OutTextXY(kCongratsShadowX, kCongratsShadowY, kCongrats);
  SetColor(Green);
  OutTextXY(kCongratsX, kCongratsY, kCongrats);
}

// Shown, a wait, hidden, until a key waits; the key itself is not read.
void BlinkUntilKey(const PanelText& prompt) {
  do {
    Show(prompt);
    CalibratedDelay(kBlinkMs);
    Hide(prompt);
  } while (!KeyPressed());
}

// The farewell screen ends the program.
void FinishGame() {
  ShowName(kFinalNameHalfWidth, kFinalNameY);
  ShowCongrats();
  Show(kCompletedGame);
  for (int hz = kFinalFirstHz; hz < kFinalBelowHz; hz += kFinalStepHz) {
    PlayTone(static_cast<uint16_t>(hz), kFinalToneMs);
  }
  Show(kOrderAd);
  Show(kAdvancedAd);
  BlinkUntilKey(kFinalPressAnyKey);
  Game.LastKey = ReadKey();
  // The run's best score is not recorded on this way out.
  ShowFarewellScreen();
}

// The score and high score were set by the bonus; the percentage waits for the level's first capture.
void ShowNewField() {
  DrawPlayfieldFrame();
  // The line's tail went with the old field. Kept, the next ticks would "remove" its segments by drawing
  // them on the new one, where they would stay for good.
  Game.historyCount = 0;
  Game.PercentCleared = 0;
  Game.LevelBaseScore = Game.Score;
  constexpr StatusPlace at = kScoreValuePlace;
  SetColor(Blue);
  OutTextXY(at.x, at.y, Game.scoreText);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, Game.scoreText);
  DrawStatusBar();
  SetColor(Black);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, Game.scoreText);
  SetColor(White);
  OutTextXY(at.x, at.y, Game.scoreText);
}

}  // namespace

void CompleteLevel() {
  SetWriteMode(CopyPut);
  for (int i = 0; i < kFanfareCount; ++i) {
    for (int hz = kFanfareFirstHz; hz < kFanfareBelowHz; hz += kFanfareStepHz) {
      PlayTone(static_cast<uint16_t>(hz), kFanfareToneMs);
    }
  }
  DrawMenuFrame();
  if (Game.level == kLastLevel) {
    FinishGame();
    return;
  }

  ShowName(kNameHalfWidth, kNameY);
  ShowCongrats();
  Game.levelText = IntText(Game.level);
  Show(kCompletedLevel);
  ShowAt(kCompletedLevelNumberX, kCompletedLevel, Game.levelText);
  Game.level = static_cast<int16_t>(Game.level + 1);
  Game.levelText = IntText(Game.level);
  Show(kBeginLevel);
  ShowAt(kBeginLevelNumberX, kBeginLevel, Game.levelText);
  if (SpeedsUp(Game.level) && Game.tickDelay > 0) Game.tickDelay = static_cast<int16_t>(Game.tickDelay - 1);
  if (Game.level % 2 == 1) {
    Show(kOrderAd);
    Show(kBonusRoundAd);
  }
  AwardBonusLife();
  Show(kGainedLife);
  // The key that ends the wait stays in the buffer: the game loop reads it as the new level's first command.
  BlinkUntilKey(kPressAnyKey);
  ShowNewField();
  ResetMarker();
}

void AwardBonusLife() {
  SetWriteMode(CopyPut);
  Game.Score += kLevelBonus;
  SetTextStyle(TriplexFont, VertDir, 1);
  SetColor(Black);
  for (const BonusPlace& at : kBonusPlaces) OutTextXY(at.shadowX, at.shadowY, kBonusText);
  SetColor(Yellow);
  for (const BonusPlace& at : kBonusPlaces) OutTextXY(at.x, at.y, kBonusText);
  if (Game.Score > Game.HighScore) Game.HighScore = Game.Score;
  // Shown on the next level's status bar.
  Game.scoreText = RealText(Game.Score);
  Game.highScoreText = RealText(Game.HighScore);
  for (int i = 0; i < kFlashCount; ++i) {
    PlayTone(kFlashLowHz, kFlashToneMs);
    Show(kGainedLife);
    Hide(kGainedLife);
    PlayTone(kFlashHighHz, kFlashToneMs);
  }
  Game.lives = static_cast<int16_t>(Game.lives + 1);
  Game.livesText = IntText(Game.lives);
}

}  // namespace zelmor

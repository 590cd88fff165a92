// The program's main flow: start-up, the title menu in text mode, the lead-in to play and the game loop.
#include "shell/main_flow.h"

#include <cstdint>

#include "gfx/calibration.h"
#include "gfx/frames.h"
#include "gfx/graphics_startup.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"
#include "play/bouncing_line.h"
#include "play/movement.h"
#include "scores/high_scores.h"
#include "shell/end_menu.h"
#include "shell/game_state.h"
#include "shell/sign_in.h"
#include "shell/text_screens.h"
#include "timer/interval_timer.h"

namespace zelmor {

namespace {

constexpr uint8_t kSpace = ' ';

// Space and Escape count as read; the letters after upper-casing, so r and s work too. Every other code,
// the 0 of an extended key included, only makes the title rise again.
void RunTitleMenu() {
  for (;;) {
    ShowTitleScreen();
    Game.LastKey = ReadKey();
    if (Game.LastKey == kSpace) return;
    if (Game.LastKey == KeyEscape) {
      RestoreCrtMode();
      Halt(0);
    }
    Game.LastKey = UpCase(Game.LastKey);
    if (Game.LastKey == 'R') {
      ShowRulesScreen();
    } else if (Game.LastKey == 'S') {
      ShowHighScores();
    }
  }
}

void LeadInToPlay() {
  CalibrateSpeed();
  Game.LastKey = kSpace;  // the sign-in asks all three questions
  SignInDialog();
  SetGraphMode(Game.graphMode);
  DrawPlayfieldFrame();
  DrawStatusBar();
  ResetMarker();
}

// The codes are compared as read: the scan codes of the cursor keys steer, and so do the capitals H, P, M
// and K; the 0 before a scan code and every other code are dropped while the line carries on.
[[noreturn]] void RunGameLoop() {
  for (;;) {
    while (!KeyPressed()) TickLine();
    Game.LastKey = ReadKey();
    const uint8_t key = Game.LastKey;
    // Up, down, right, left: the scan codes 48h, 50h, 4Dh, 4Bh are these letters.
    if (key == 'H' || key == 'P' || key == 'M' || key == 'K') SteerMarker(key);
    if (Game.LastKey == KeyEscape) {
      EndOfGameMenu();
      ResetMarker();
    }
  }
}

}  // namespace

void RunZelmor() {
  TimerInit();
  LoadHighScores();
  InitGraphics();
  RestoreCrtMode();
  TextMode(CO80);
  RunTitleMenu();
  LeadInToPlay();
  RunGameLoop();
}

}  // namespace zelmor

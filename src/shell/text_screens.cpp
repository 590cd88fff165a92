#include "shell/text_screens.h"

#include <cstdint>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/dos/program_end.h"
#include "shell/end_menu.h"
#include "shell/game_state.h"

namespace zelmor {

namespace {

constexpr int kRows = 25;
constexpr int kRowBytes = 160;                // 80 cells of character and attribute
constexpr int kScreenBytes = kRows * kRowBytes;  // 4000
constexpr uint16_t kRevealHzPerStep = 4;     // 4, 8, ... 100 Hz; the first four are below the speaker's floor
constexpr int kRevealStepMs = 30;

}  // namespace

void RevealScreen(const TextScreenImage& image) {
  int count = kRowBytes;
  GotoXY(1, kRows);
  for (int step = 1; step <= kRows; ++step) {
    // On the last row an empty line scrolls the whole screen up by one row.
    WriteLn();
    Sound(static_cast<uint16_t>(kRevealHzPerStep * step));
    // Image rows 1 to step go to the bottom rows of the screen.
    Move(image.cells(), TextVideoMemory() + kScreenBytes - count, static_cast<std::size_t>(count));
    count += kRowBytes;
    Delay(static_cast<uint16_t>(Game.CalibrationFactor * kRevealStepMs));
    NoSound();
  }
}

void ShowTitleScreen() {
  TextBackground(Blue);
  RevealScreen(TitleImage);
  // Brown on Red over the blank slot the menu box keeps for it.
  TextBackground(Red);
  TextColor(Brown);
  GotoXY(31, 24);
  Write("V E R S I O N  2.2");
}

void ShowRulesScreen() {
  RevealScreen(RulesImage);
  GotoXY(25, 25);
  TextColor(Red + Blink);
  TextBackground(Black);
  Write("Press any key for Title Screen");
  while (!KeyPressed()) {
  }
  Game.LastKey = ReadKey();
}

void ShowFarewellScreen() {
  SetGameOverShown(true);
  RestoreCrtMode();
  RevealScreen(FarewellImage);
  // The key is left in the buffer: it only ends the wait.
  while (!KeyPressed()) {
  }
  Halt(0);
}

}  // namespace zelmor

// (stub until the end-of-game menu lands: every end of a game is the answer N without the recording)
#include "shell/end_menu.h"

#include "platform/graph.h"
#include "shell/text_screens.h"

namespace zelmor {

void EndOfGameMenu() {
  RestoreCrtMode();
  ShowFarewellScreen();
}

}  // namespace zelmor

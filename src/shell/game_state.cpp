#include "shell/game_state.h"

namespace zelmor {

// Constant-initialised: the load values are in place before any code runs.
constinit GameState Game;

void ResetGameState() { Game = GameState{}; }

}  // namespace zelmor

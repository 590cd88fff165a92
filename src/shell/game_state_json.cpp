// (stub: to be written)
#include "shell/game_state_json.h"

namespace zelmor {

std::string GameStateJson() { return "{}"; }

}  // namespace zelmor

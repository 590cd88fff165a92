// GameState as the JSON object of the headless dump's "game" entry.
#pragma once

#include <string>

namespace zelmor {

std::string GameStateJson();

}  // namespace zelmor

// The program's main flow: start-up, the title menu, the lead-in to play and the game loop.
#pragma once

namespace zelmor {

void RunZelmor();

}  // namespace zelmor

// Starting the graphics device, with the start-up values of GameState.
#pragma once

namespace zelmor {

// Returns in graphics mode with the start-up values set; on failure writes "Graphics error" and ends.
void InitGraphics();

}  // namespace zelmor

// The marker and its trail: the reset to the start, steering with the cursor keys, the movement loop.
#pragma once

#include <cstdint>

namespace zelmor {

void ResetMarker();              // the marker at its start and drawn; the cut empty; new line velocities
void SteerMarker(uint8_t key);   // "H", "P", "M", "K": up, down, right, left; runs the movement loop

}  // namespace zelmor

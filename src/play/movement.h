// The marker and its trail: the reset to the start, steering with the cursor keys, the movement loop.
#pragma once

#include <cstdint>

namespace zelmor {

void ResetMarker();              // the marker at its start and drawn; the cut empty; new line velocities
void SteerMarker(uint8_t key);   // "H", "P", "M", "K": up, down, right, left; runs the movement loop
void RunMovement();              // marker steps and line ticks until a key waits or the run ends

// The Trail: its vertices are the corners of the cut.
void AddTrailVertex(int16_t x, int16_t y);
void DrawTrail(int colour);  // the marker position as the last vertex, then the polyline in copy mode

}  // namespace zelmor

// The marker and its trail: the reset to the start, steering with the cursor keys, the movement loop.
#pragma once

#include <cstdint>

namespace zelmor {

void ResetMarker();              // the marker at its start and drawn; the cut empty; new line velocities
void SteerMarker(uint8_t key);   // "H", "P", "M", "K": up, down, right, left; runs the movement loop
void RunMovement();              // marker steps and line ticks until a key waits or the run ends

// The parts of the movement loop that the cut is made of.
void TurnMarker(int16_t dirX, int16_t dirY);  // a new run: a reversal on red is a hit, a turn in a cut a corner
void StepMarker();                            // one step of the run, with its trail on a counted red step

// The Trail: its vertices are the corners of the cut.
void AddTrailVertex(int16_t x, int16_t y);
void DrawTrail(int colour);  // the marker position as the last vertex, then the polyline in copy mode
void EraseTrail();           // every counted step drawn once more in XOR: the field as it was before the cut

}  // namespace zelmor

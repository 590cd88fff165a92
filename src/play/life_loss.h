// Life loss: the cut failed (the line touched the trail, or the marker reversed on red). The ring around
// the hit point, the field cleaned of the cut, one life less, and the marker back at its start.
#pragma once

namespace zelmor {

void LoseLife();  // hitFlag is set; returns with the marker reset (or the program ends in the menu)

}  // namespace zelmor

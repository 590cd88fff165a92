// Area capture and scoring: the cut closes in blue, the part of the red field it cuts off is filled, and
// the grid of sample points tells how much of the field is no longer red.
#pragma once

#include "shell/game_state.h"

namespace zelmor {

void CaptureArea();     // the marker has just reached blue after more than one counted red step
bool IsLevelComplete();  // strictly more than the level's threshold is cleared

// The whole percent of the field that `claimedPoints` of the 3190 sample points stand for (0 to 105).
Real PercentOfSamples(Real claimedPoints);

}  // namespace zelmor

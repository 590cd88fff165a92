// Area capture and scoring: the cut closes in blue, the part of the red field it cuts off is filled, and
// the grid of sample points tells how much of the field is no longer red.
#pragma once

namespace zelmor {

void CaptureArea();     // the marker has just reached blue after more than one counted red step
bool IsLevelComplete();  // strictly more than the level's threshold is cleared

}  // namespace zelmor

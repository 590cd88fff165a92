// The bouncing line and the trail probes: one tick moves the line, keeps its tail and tests the probes.
#pragma once

namespace zelmor {

void TickLine();  // one tick of play, including its pacing wait

}  // namespace zelmor

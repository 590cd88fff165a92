// The speed calibration: times 64 waits of 100 ms behind a turning clock face and sets CalibrationFactor
// so that every later wait lasts as long as it should.
#pragma once

namespace zelmor {

void CalibrateSpeed();  // expects the graphics device started; returns in text mode

}  // namespace zelmor

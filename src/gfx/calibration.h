// The speed calibration: times 64 waits of 100 ms behind a turning clock face and sets CalibrationFactor
// so that every later wait lasts as long as it should.
#pragma once

#include <cstdint>

namespace zelmor {

void CalibrateSpeed();  // expects the graphics device started; returns in text mode

// The factor for a measured time: 7.5 s over the seconds and milliseconds (the microseconds do not
// count), rounded half away from zero: 6.4 s gives 1, 5 s gives 2, 15 s gives 1 and 15.001 s gives 0. A
// time of zero, which 64 waits cannot take, gives 1.
int16_t CalibrationFactorFor(uint16_t seconds, uint16_t milli);

}  // namespace zelmor

// (stub until the calibration lands: the factor stays at its start-up value and the display in text mode)
#include "gfx/calibration.h"

namespace zelmor {

void CalibrateSpeed() {}

}  // namespace zelmor

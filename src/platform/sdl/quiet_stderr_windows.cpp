// On Windows the sound systems SDL tries print nothing on standard error: nothing to quieten.
#include "platform/sdl/quiet_stderr.h"

namespace zelmor {

QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

}  // namespace zelmor

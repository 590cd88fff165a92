// The interval timer: a stopwatch with microsecond resolution on channel 0 of the interval timer and
// the BIOS tick count.
#pragma once

#include <string>

namespace zelmor {

std::string TimerStateJson();

}  // namespace zelmor

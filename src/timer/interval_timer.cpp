// (stub: to be written)
#include "timer/interval_timer.h"

namespace zelmor {

std::string TimerStateJson() { return "{}"; }

}  // namespace zelmor

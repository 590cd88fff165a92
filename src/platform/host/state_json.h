// The state of a run as state.json shows it: how it ended, the clock, the display and the game's own state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor {

// The contents of state.json for a run that ended as `end` at `clockMicros`.
std::string StateJson(const ProgramEnd& end, int64_t clockMicros, const Machine& machine,
                      const ProgramHooks& hooks);

}  // namespace zelmor

// The clock as the PC's timer hardware shows it: channel 0 of the interval timer counting down from 65536
// at 1 193 182 Hz, and the BIOS tick count it drives, both derived from the backend's clock.
#pragma once

#include <cstdint>

namespace zelmor {

constexpr int64_t kPitHz = 1193182;
constexpr int64_t kCountsPerTick = 65536;

int64_t ClockMicros();  // the backend's clock
int64_t ClockMillis();

// Channel 0 restarts at 65536 now (mode 2 with a count of 0), in phase with the caller.
void PitRestart();
// The latched count of channel 0: 65535 right after a restart, counting down to 0 once per tick.
uint16_t PitLatchCount();
// The low 16 bits of the BIOS tick count.
uint16_t BiosTickCount();

}  // namespace zelmor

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

// The latched count and the tick count at one and the same moment, as the PC read them with interrupts
// off: read one after the other, a tick could fall between the two and make a measurement a tick long.
struct PitReading {
  uint16_t count = 0;
  uint16_t ticks = 0;
};
PitReading PitLatchCountAndTicks();

}  // namespace zelmor

// The clock and what the PC derived from it: Delay, channel 0 of the interval timer and the BIOS tick count.
// Everything is computed from the backend's clock in whole numbers, so the counter never drifts from it.
#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace zelmor {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Timer input clocks since channel 0 last restarted (or since clock 0, before any restart).
int64_t CountsSincePhase(const Machine& m) {
  const int64_t elapsed = ClockMicros() - m.pitPhaseMicros;
  return elapsed > 0 ? elapsed * kPitHz / kMicrosPerSecond : 0;
}

}  // namespace

int64_t ClockMicros() { return TheBackend().NowMicros(); }
int64_t ClockMillis() { return ClockMicros() / 1000; }

void Delay(uint16_t ms) {
  if (ms == 0) return;
  TheBackend().WaitUntil(ClockMicros() + int64_t{ms} * 1000);
  TheMachine().delaySinceIdle = true;
}

void PitRestart() {
  Machine& m = TheMachine();
  m.pitBaseTicks = BiosTickCount();
  m.pitPhaseMicros = ClockMicros();
}

uint16_t PitLatchCount() {
  return static_cast<uint16_t>(65535 - CountsSincePhase(TheMachine()) % kCountsPerTick);
}

uint16_t BiosTickCount() {
  const Machine& m = TheMachine();
  return static_cast<uint16_t>(m.pitBaseTicks + CountsSincePhase(m) / kCountsPerTick);
}

}  // namespace zelmor

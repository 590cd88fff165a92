// The clock and what the PC derived from it: Delay, channel 0 of the interval timer and the BIOS tick count.
// Everything is computed from the backend's clock in whole numbers, so the counter never drifts from it.
#include "platform/pc/clock.h"

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/input_tap.h"
#include "platform/pc/machine.h"

namespace zelmor {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Timer input clocks from channel 0's last restart (or from clock 0, before any restart) to `now`.
int64_t CountsSincePhase(const Machine& m, int64_t now) {
  const int64_t elapsed = now - m.pitPhaseMicros;
  if (elapsed <= 0) return 0;
  // Whole seconds apart, so that even a clock months past the restart cannot overflow.
  return elapsed / kMicrosPerSecond * kPitHz + elapsed % kMicrosPerSecond * kPitHz / kMicrosPerSecond;
}

PitReading ReadingAt(const Machine& m, int64_t now) {
  const int64_t counts = CountsSincePhase(m, now);
  return PitReading{static_cast<uint16_t>(65535 - counts % kCountsPerTick),
                    static_cast<uint16_t>(m.pitBaseTicks + counts / kCountsPerTick)};
}

}  // namespace

int64_t ClockMicros() { return TheBackend().NowMicros(); }
int64_t ClockMillis() { return ClockMicros() / 1000; }

void Delay(uint16_t ms) {
  if (ms == 0) return;
  InBackendWait([ms] { TheBackend().WaitUntil(ClockMicros() + int64_t{ms} * 1000); });
  TheMachine().delaySinceIdle = true;
}

void PitRestart() {
  Machine& m = TheMachine();
  const int64_t now = ClockMicros();
  m.pitBaseTicks = ReadingAt(m, now).ticks;
  m.pitPhaseMicros = now;
}

// The input tap sees every reading (a replay gives back the recorded ones instead).
PitReading PitLatchCountAndTicks() { return TheInputTap().TimerReading(ReadingAt(TheMachine(), ClockMicros())); }
uint16_t PitLatchCount() { return PitLatchCountAndTicks().count; }
uint16_t BiosTickCount() { return PitLatchCountAndTicks().ticks; }

}  // namespace zelmor

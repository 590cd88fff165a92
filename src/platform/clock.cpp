// (stub: to be written)
#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/console.h"

namespace zelmor {

int64_t ClockMicros() { return TheBackend().NowMicros(); }
int64_t ClockMillis() { return ClockMicros() / 1000; }
void Delay(uint16_t) {}
void PitRestart() {}
uint16_t PitLatchCount() { return 65535; }
uint16_t BiosTickCount() { return 0; }

}  // namespace zelmor

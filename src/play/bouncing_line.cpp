// (stub until the bouncing line lands: only the pacing wait of a tick)
#include "play/bouncing_line.h"

#include <cstdint>

#include "platform/console.h"
#include "shell/game_state.h"

namespace zelmor {

void TickLine() {
  // The product of two 16-bit values, taken as an unsigned 16-bit count of milliseconds.
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(Game.tickDelay)) *
                           static_cast<uint16_t>(Game.CalibrationFactor);
  Delay(static_cast<uint16_t>(product));
}

void NewLineVelocities() {
  Game.lineVX1 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVX2 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVY1 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVY2 = static_cast<int16_t>(Random(16) - 5);
}

}  // namespace zelmor

/*
 * Each tone that sounds blocks its caller: the speaker starts, the calibrated wait passes, the
 * speaker stops.
 */
#include "play/play_tones.h"

#include "platform/pc/console.h"
#include "shell/game_state.h"

namespace zelmor {

void PlayTone(uint16_t hz, int baseMs) {
  if (Game.SoundOff) return;
  Sound(hz);
  CalibratedDelay(baseMs);
  NoSound();
}

void CalibratedDelay(int baseMs) { Delay(static_cast<uint16_t>(Game.CalibrationFactor * baseMs)); }

}  // namespace zelmor

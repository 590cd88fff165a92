// The tones of play and of the message panels: each sounds only while the player has sound on, and its
// wait goes with it, so with sound off these sequences take no time at all.
#pragma once

#include <cstdint>

namespace zelmor {

// Hz for baseMs x CalibrationFactor milliseconds, then silence; nothing at all when SoundOff.
void PlayTone(uint16_t hz, int baseMs);

// A wait of baseMs x CalibrationFactor milliseconds (the count taken as an unsigned 16-bit value).
void CalibratedDelay(int baseMs);

}  // namespace zelmor

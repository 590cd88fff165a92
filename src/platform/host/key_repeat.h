// The PC keyboard's own repeat: a key held down sends its keystroke again, the first time 500 ms after it
// went down and then 10.9 times a second, for as long as it is held. Only the key pressed last repeats.
// These are the rates the keyboard comes up with at power-on; the game never sets others. The times are
// on the game's clock, so a paused game collects no repeats.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace zelmor {

class KeyRepeat {
 public:
  static constexpr int64_t kFirstRepeatMicros = 500000;
  static constexpr int64_t kRepeatsPerTenSeconds = 109;

  // `key` went down at `at`: from now on it is the key that repeats.
  void Press(Keystroke key, int64_t at);
  // The key that repeated is up, or another key that gives no keystroke went down.
  void Stop() { held_ = false; }
  bool Held() const { return held_; }

  // When the held key repeats next (-1: no key is held).
  int64_t NextAt() const;
  // Takes the next repeat if it is due by `now`: true, and `key` is the keystroke it gives.
  bool TakeDue(int64_t now, Keystroke& key);

 private:
  Keystroke key_;
  bool held_ = false;
  int64_t pressedAt_ = 0;
  int64_t repeats_ = 0;  // given since the press
};

}  // namespace zelmor

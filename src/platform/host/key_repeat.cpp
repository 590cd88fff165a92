#include "platform/host/key_repeat.h"

namespace zelmor {

void KeyRepeat::Press(Keystroke key, int64_t at) {
  key_ = key;
  held_ = true;
  pressedAt_ = at;
  repeats_ = 0;
}

// Each repeat's time is counted from the press, so the rate never drifts however late the repeats are taken.
int64_t KeyRepeat::NextAt() const {
  if (!held_) return -1;
  return pressedAt_ + kFirstRepeatMicros + (repeats_ * 10'000'000 + kRepeatsPerTenSeconds / 2) / kRepeatsPerTenSeconds;
}

bool KeyRepeat::TakeDue(int64_t now, Keystroke& key) {
  if (!held_ || NextAt() > now) return false;
  ++repeats_;
  key = key_;
  return true;
}

}  // namespace zelmor

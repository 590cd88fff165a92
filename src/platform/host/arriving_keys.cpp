#include "platform/host/arriving_keys.h"

#include "platform/pc/keyboard.h"

namespace zelmor {

void ArrivingKeys::Add(Keystroke key) {
  if (count_ == kCapacity) return;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
}

bool ArrivingKeys::HandOver(bool replaying) {
  bool stop = false;
  for (; count_ > 0; --count_) {
    const Keystroke key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    if (!replaying) {
      PushKeystroke(key);
    } else if (key.code == KeyEscape) {
      stop = true;
    }
  }
  if (breakPressed_) {
    if (replaying) {
      stop = true;
    } else {
      PressCtrlBreak();
    }
  }
  breakPressed_ = false;
  return stop;
}

}  // namespace zelmor

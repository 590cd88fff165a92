#include "platform/host/arriving_keys.h"

#include <algorithm>

#include "platform/pc/keyboard.h"

namespace zelmor {

void ArrivingKeys::Queue(const Arrival& arrival) {
  if (count_ == kCapacity) {
    // The program has not looked for keys in a long while: a key is dropped, but a key coming up must
    // still end its repeat.
    if (arrival.kind != Kind::Release) return;
    count_ = kCapacity - 1;
  }
  arrivals_[(head_ + count_) % kCapacity] = arrival;
  ++count_;
}

void ArrivingKeys::Add(Keystroke key) { Queue({Kind::Typed, key, 0, kAtHandOver}); }
void ArrivingKeys::Press(Keystroke key, int keyId, int64_t at) { Queue({Kind::Press, key, keyId, at}); }
void ArrivingKeys::PressOther(int64_t at) { Queue({Kind::Other, Keystroke{}, 0, at}); }
void ArrivingKeys::Release(int keyId, int64_t at) { Queue({Kind::Release, Keystroke{}, keyId, at}); }

bool ArrivingKeys::Deliver(Keystroke key, bool replaying) {
  if (!replaying) {
    PushKeystroke(key);
    return false;
  }
  return key.code == KeyEscape;
}

bool ArrivingKeys::HandOver(bool replaying, int64_t now) {
  bool stop = false;
  // The repeats of the held key due by `until`, in order with the keys that came.
  const auto repeatUntil = [&](int64_t until) {
    Keystroke key;
    while (repeat_.TakeDue(until, key)) stop = Deliver(key, replaying) || stop;
  };
  for (; count_ > 0; --count_) {
    const Arrival a = arrivals_[head_];
    head_ = (head_ + 1) % kCapacity;
    // A key that came while the program was held (paused) counts as coming when it went on.
    const int64_t at = std::clamp(a.at, std::min(lastHandOver_, now), now);
    repeatUntil(at);
    switch (a.kind) {
      case Kind::Typed: stop = Deliver(a.key, replaying) || stop; break;
      case Kind::Press:
        stop = Deliver(a.key, replaying) || stop;
        repeat_.Press(a.key, at);
        heldId_ = a.keyId;
        break;
      case Kind::Other: repeat_.Stop(); break;
      case Kind::Release:
        if (a.keyId == heldId_ || a.keyId == kAnyKey) repeat_.Stop();
        break;
    }
  }
  repeatUntil(now);
  lastHandOver_ = now;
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

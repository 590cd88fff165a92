/*
 * Judges a tap by the program's latest dealings with the keyboard, reported through Polled,
 * Waiting, WaitingDone and Shown before Tap is asked.
 */
#include "platform/web/touch_keys.h"

#include "platform/pc/keyboard.h"

namespace zelmor {

void TouchKeys::Polled(int64_t gameMicros) { lastPoll_ = gameMicros; }

void TouchKeys::Waiting(bool inLine) {
  waiting_ = true;
  typing_ = inLine;
}

void TouchKeys::Shown(DisplayMode mode) {
  // Only clears: back in text mode, typing needs a new line wait.
  if (mode != DisplayMode::Text) typing_ = false;
}

TapMeaning TouchKeys::Tap(DisplayMode mode, bool idlePolling, int64_t gameMicros) const {
  if (typing_) return TapMeaning::Typing;
  // In graphics a look at 400000 still counts at 1000000, not a microsecond later; -1 means none
  // yet.
  const bool looking = mode == DisplayMode::Text
                           ? idlePolling
                           : lastPoll_ >= 0 && gameMicros - lastPoll_ <= kRecentPollMicros;
  return waiting_ || looking ? TapMeaning::Key : TapMeaning::Nothing;
}

Keystroke TouchKeys::SwipeKey(SwipeDirection direction) {
  switch (direction) {
    case SwipeDirection::Up: return Keystroke{0, ScanUp};
    case SwipeDirection::Down: return Keystroke{0, ScanDown};
    case SwipeDirection::Left: return Keystroke{0, ScanLeft};
    case SwipeDirection::Right: return Keystroke{0, ScanRight};
  }
  return {};
}

}  // namespace zelmor

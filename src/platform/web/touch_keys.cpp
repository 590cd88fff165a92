/*
 * Judges a tap by what the program's keyboard calls left behind: the gap between looks, a pending
 * wait, and line reading, which outranks both.
 */
#include "platform/web/touch_keys.h"

#include "platform/pc/keyboard.h"

namespace zelmor {

// An early return keeps lastPoll_ at the first look: looks at 0, 1000 and 150000 give a gap of
// 150000, just enough for a prompt, not 149000.
void TouchKeys::Polled(int64_t gameMicros) {
  // Two looks within one wait (an idle KeyPressed looks before and after its short wait) are one.
  if (lastPoll_ >= 0 && gameMicros - lastPoll_ <= 2000) return;
  if (lastPoll_ >= 0) pollGap_ = gameMicros - lastPoll_;
  lastPoll_ = gameMicros;
}

void TouchKeys::Waiting(bool inLine) {
  waiting_ = true;
  typing_ = inLine;
}

void TouchKeys::Shown(DisplayMode mode) {
  if (mode != DisplayMode::Text) typing_ = false;
}

TapMeaning TouchKeys::Tap(DisplayMode mode, bool idlePolling) const {
  if (typing_) return TapMeaning::Typing;
  // Outside text mode idlePolling is ignored; pollGap_ starts at 0, so a single look is no prompt.
  const bool prompt = mode == DisplayMode::Text ? idlePolling : pollGap_ >= kPromptPollMicros;
  return waiting_ || prompt ? TapMeaning::Key : TapMeaning::Nothing;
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

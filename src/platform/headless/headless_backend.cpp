#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"

namespace zelmor {

HeadlessBackend::HeadlessBackend(KeyScript script, HeadlessLimits limits)
    : script_(std::move(script)), limits_(limits) {
  ScheduleNext(0);
}

void HeadlessBackend::ScheduleNext(int64_t micros) {
  pushed_ = 0;
  taken_ = 0;
  if (next_ < script_.arrivals.size()) {
    arrivalAt_ = micros + script_.arrivals[next_].waitMicros;
  } else {
    usedUpAt_ = micros + script_.trailingWaitMicros;
  }
}

void HeadlessBackend::ArrivalRead() {
  const bool held = script_.arrivals[next_].holdMicros > 0;
  ++next_;
  ScheduleNext(held ? std::max(clock_, releaseAt_) : clock_);
}

int64_t HeadlessBackend::NextRepeat() const {
  const int64_t at = repeat_.NextAt();
  return at >= 0 && at < releaseAt_ ? at : -1;
}

void HeadlessBackend::RepeatHeld() {
  Keystroke key;
  while (repeat_.TakeDue(std::min(clock_, releaseAt_ - 1), key)) {
    if (PushKeystroke(key)) ++unreadRepeats_;
  }
  if (clock_ >= releaseAt_) repeat_.Stop();
}

// The PC stands still until the next key goes down: the script's wait for it passes without the clock, and
// the key only ends the pause (a Ctrl-Break still acts; of a group only the first key goes).
void HeadlessBackend::PcPause() {
  repeat_.Stop();
  ++next_;
  if (next_ >= script_.arrivals.size()) EndRun(EndReason::KeysExhausted);  // nothing ends the pause
  arrivalAt_ = clock_;
  pushed_ = taken_ = 0;
  const KeyArrival& ending = script_.arrivals[next_];
  const std::span<const ScriptKey> endingKeys = script_.KeysOf(ending);
  if (endingKeys[0].isBreak || endingKeys[0].isPause) return;
  pushed_ = taken_ = 1;
  if (endingKeys.size() == 1) ArrivalRead();
}

void HeadlessBackend::Deliver() {
  Repeat();
  while (next_ < script_.arrivals.size() && clock_ >= arrivalAt_) {
    const KeyArrival& arrival = script_.arrivals[next_];
    const std::span<const ScriptKey> keys = script_.KeysOf(arrival);
    if (pushed_ == 0 && keys[0].isPause) {
      PcPause();
      continue;
    }
    if (pushed_ == 0 && arrival.holdMicros > 0) {
      // The key goes down when it arrives, and repeats from then on, whenever its keystroke finds room.
      repeat_.Press(keys[0].key, arrivalAt_);
      releaseAt_ = arrivalAt_ + arrival.holdMicros;
    }
    while (pushed_ < keys.size()) {
      const ScriptKey& key = keys[pushed_];
      if (key.isBreak) {
        // Ctrl-Break never goes through the buffer: it counts as read the moment it is pressed.
        PressCtrlBreak();
        ++taken_;
      } else if (!PushKeystroke(key.key)) {
        return;  // the buffer is full: the rest waits for room, nothing is dropped
      }
      ++pushed_;
    }
    if (taken_ < keys.size()) return;
    ArrivalRead();
  }
  Repeat();
}

void HeadlessBackend::AdvanceTo(int64_t micros) {
  micros = std::max(micros, clock_);
  int64_t stop = std::numeric_limits<int64_t>::max();
  EndReason reason = EndReason::TimeLimit;
  if (limits_.untilMicros >= 0) stop = limits_.untilMicros;
  if (next_ >= script_.arrivals.size() && limits_.lingerMicros >= 0) {
    const int64_t lingerEnd = usedUpAt_ + limits_.lingerMicros;
    if (lingerEnd < stop) {
      stop = lingerEnd;
      reason = EndReason::KeysExhausted;
    }
  }
  if (micros >= stop) {
    clock_ = std::max(clock_, stop);
    EndRun(reason);
  }
  clock_ = micros;
}

void HeadlessBackend::WaitUntil(int64_t deadlineMicros) {
  Deliver();
  // Stop at each arrival on the way, so that a Ctrl-Break or the end of the script is timed exactly.
  for (;;) {
    int64_t step = std::max(deadlineMicros, clock_);
    const bool arrivalOnTheWay = next_ < script_.arrivals.size() && pushed_ == 0 && arrivalAt_ > clock_ &&
                                 arrivalAt_ < step;
    if (arrivalOnTheWay) step = arrivalAt_;
    AdvanceTo(step);
    Deliver();
    if (!arrivalOnTheWay) return;
  }
}

void HeadlessBackend::PollInput() { Deliver(); }

void HeadlessBackend::WaitForKey() {
  Machine& m = TheMachine();
  for (;;) {
    Deliver();
    if (m.breakPending) CheckBreak();
    if (m.keyCount > 0) return;
    const int64_t repeat = NextRepeat();
    if (repeat >= 0 && (next_ >= script_.arrivals.size() || repeat < arrivalAt_)) {
      AdvanceTo(repeat);  // the held key repeats before anything else comes
    } else if (next_ < script_.arrivals.size()) {
      // The buffer is empty, so the arrival due has not come yet: the program waits for it.
      AdvanceTo(arrivalAt_);
    } else {
      // Nothing more will come: the program would wait for ever.
      AdvanceTo(usedUpAt_);
      EndRun(EndReason::KeysExhausted);
    }
  }
}

void HeadlessBackend::KeystrokeTaken() {
  // A held key's own keystroke is in the buffer before its repeats, and they before any later arrival's.
  const bool heldKeyUnread =
      next_ < script_.arrivals.size() && script_.arrivals[next_].holdMicros > 0 && taken_ < pushed_;
  if (!heldKeyUnread && unreadRepeats_ > 0) {
    --unreadRepeats_;
    return;
  }
  if (next_ >= script_.arrivals.size() || taken_ >= pushed_) return;
  ++taken_;
  if (taken_ == script_.arrivals[next_].keyCount) ArrivalRead();
}

}  // namespace zelmor

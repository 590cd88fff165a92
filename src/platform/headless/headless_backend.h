// The headless backend: a virtual clock in microseconds from 0, keystrokes from a key script, and the
// limits that end a run (the script used up, --until). Nothing is shown and nothing is heard; the Machine
// keeps the screens and the speaker timeline for the dumps.
#pragma once

#include <cstdint>

#include "platform/headless/key_script.h"
#include "platform/host/key_repeat.h"
#include "platform/pc/backend.h"
#include "platform/pc/machine.h"

namespace zelmor {

struct HeadlessLimits {
  // Once the script is used up, the run ends after this much virtual time (negative: never by time).
  int64_t lingerMicros = 1'000'000;
  // The run ends when the clock reaches this (negative: no limit).
  int64_t untilMicros = -1;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(KeyScript script, HeadlessLimits limits);

  int64_t NowMicros() override { return clock_; }
  void WaitUntil(int64_t deadlineMicros) override;
  void PollInput() override;
  void WaitForKey() override;
  void KeystrokeTaken() override;

 private:
  // The arrival `next_` is timed from `micros`, when the one before it was read.
  void ScheduleNext(int64_t micros);
  // Puts what has arrived by now into the keyboard buffer, as far as it has room.
  void Deliver();
  // Moves the clock forward to `micros`, or ends the run if a limit comes first.
  void AdvanceTo(int64_t micros);
  // The repeats of a held key due by now, into the buffer as far as it has room (the rest are lost, as
  // on the PC); the key comes up when its time is over.
  // The held key's repeats due by now into the buffer; most of the time no key is held.
  void Repeat() {
    if (TheMachine().keyCount == 0) unreadRepeats_ = 0;
    if (repeat_.Held()) RepeatHeld();
  }
  void RepeatHeld();
  // When the held key repeats next while it is still down (-1: none).
  int64_t NextRepeat() const;
  // The arrival next_ is read whole: the next one is timed from now, or from the held key's release.
  void ArrivalRead();
  // The arrival next_ is the PC's Pause key.
  void PcPause();

  KeyScript script_;
  HeadlessLimits limits_;
  int64_t clock_ = 0;
  std::size_t next_ = 0;     // the arrival now due or on its way into the buffer
  int64_t arrivalAt_ = 0;    // when arrival next_ comes
  std::size_t pushed_ = 0;   // its keys handed to the buffer (or pressed, for a break)
  std::size_t taken_ = 0;    // its keys read by the program
  int64_t usedUpAt_ = 0;     // when the script ran out (valid once next_ is past the last arrival)
  KeyRepeat repeat_;         // the held key (hold:KEY:MS)
  int64_t releaseAt_ = 0;    // when it comes up
  int64_t unreadRepeats_ = 0;  // its repeats in the buffer: they come before any later arrival's keys
};

}  // namespace zelmor

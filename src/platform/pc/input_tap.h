// What steers the PC from outside, where a recording can watch it and a replay can replace it: the
// keyboard polls and the waits, the keystrokes and Ctrl-Breaks put into the keyboard, the Ctrl-Break tests
// of console output, the interval timer's readings and the seeds Randomize takes from the clock. With no
// tap installed they pass unwatched.
#pragma once

#include <cstdint>

#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace zelmor {

class InputTap {
 public:
  virtual ~InputTap() = default;

  // A keyboard poll (KeyPressed or ReadKey) begins; `mayWait`: a ReadKey that finds nothing waiting.
  virtual void PollBegins(bool /*mayWait*/) {}
  // The poll begun last is made whole (a run that ends inside it leaves it only begun).
  virtual void PollMadeWhole() {}
  // A wait outside the keyboard polls begins (a Delay of more than 0 ms, or a paced frame) / is made whole.
  virtual void WaitBegins() {}
  virtual void WaitMadeWhole() {}
  // ReadKey has found the buffer empty and is about to wait for the backend.
  virtual void ReadWaits() {}
  // A keystroke went into the buffer / Ctrl-Break was pressed.
  virtual void KeyPushed(Keystroke /*key*/) {}
  virtual void BreakPressed() {}
  // CheckBreak is about to test for a pending Ctrl-Break.
  virtual void BreakCheck() {}
  // Randomize takes a seed from the clock; the tap gives the one to use.
  virtual uint32_t ClockSeed(uint32_t fromClock) { return fromClock; }
  // The interval timer is read; the tap gives the reading the program sees.
  virtual PitReading TimerReading(PitReading live) { return live; }
};

// The tap in force; none installed: one that passes everything through.
InputTap& TheInputTap();
void InstallInputTap(InputTap* tap);

namespace detail {
extern InputTap* installedTap;
}  // namespace detail

// One keyboard poll, from the start of KeyPressed or ReadKey to its end: `body` runs between the tap's
// PollBegins and PollMadeWhole. A run that ends inside the poll (an exception out of `body`) leaves it
// counted as begun, not made whole. With no tap installed, nothing is watched.
template <typename Body>
auto InKeyboardPoll(bool mayWait, Body body) {
  if (detail::installedTap != nullptr) detail::installedTap->PollBegins(mayWait);
  auto result = body();
  if (detail::installedTap != nullptr) detail::installedTap->PollMadeWhole();
  return result;
}

// One wait outside the keyboard polls, in the same way.
template <typename Body>
void InBackendWait(Body body) {
  if (detail::installedTap != nullptr) detail::installedTap->WaitBegins();
  body();
  if (detail::installedTap != nullptr) detail::installedTap->WaitMadeWhole();
}

}  // namespace zelmor

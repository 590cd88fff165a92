// The narrow seam between the platform services and what shows them: present a frame, pump input,
// keep the clock, play the speaker. The window (sdl/), headless (headless/) and page (web/) backends
// implement it; the services never know which one runs.
#pragma once

#include <cstdint>

namespace zelmor {

class Backend {
 public:
  virtual ~Backend() = default;

  // The platform clock in microseconds since the program started.
  virtual int64_t NowMicros() = 0;

  // Let time pass until the clock reaches `deadline`, taking in keystrokes and showing frames meanwhile.
  // Window: sleeps (never a busy loop). Headless: moves the virtual clock; ends the run (time-limit) if the
  // deadline passes --until.
  virtual void WaitUntil(int64_t deadlineMicros) = 0;

  // Take in the keystrokes that have arrived by now (into the Machine's keyboard buffer).
  virtual void PollInput() = 0;

  // Called by ReadKey/ReadLn when the keyboard buffer is empty: return once a keystroke is in it.
  // Headless: moves the clock to the next scripted keystroke, or ends the run (keys-exhausted).
  virtual void WaitForKey() = 0;

  // A keystroke was taken out of the keyboard buffer by ReadKey or ReadLn (the headless key script
  // times its next keystroke from this moment).
  virtual void KeystrokeTaken() {}

  // One frame of an animation without waits of its own is complete (WaitRetrace): the window presents it
  // and holds it for 1/70 s; headless spends no time on it. The window shows the screens at the display's
  // rate whenever the program waits, so nothing else needs to ask for a frame.
  virtual void PacedFrame() {}

  // The speaker changed at the current clock (the edge is already on the Machine's timeline).
  virtual void SpeakerChanged() {}
};

// The backend in force. Tests and main install one; with none installed the PC runs on a virtual clock of
// its own, with no keys.
Backend& TheBackend();
void InstallBackend(Backend* backend);

}  // namespace zelmor

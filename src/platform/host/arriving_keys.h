// Keystrokes that have come from the desktop or the page and wait for the program's next look at the
// keyboard: more than the PC's buffer holds, so that none is lost between two looks.
#pragma once

#include "platform/pc/machine.h"

namespace zelmor {

class ArrivingKeys {
 public:
  static constexpr int kCapacity = 64;

  // Dropped when full: the program has not looked for keys in a long while.
  void Add(Keystroke key);
  void AddCtrlBreak() { breakPressed_ = true; }
  bool Waiting() const { return count_ > 0 || breakPressed_; }

  // Moves what came into the keyboard buffer (a keystroke is dropped when the buffer is full, as on the
  // PC) and a Ctrl-Break to the program. A replay takes its keys from the recording: then the player's
  // Escape or Ctrl-Break only asks it to stop. Returns whether it was asked to.
  bool HandOver(bool replaying);

 private:
  Keystroke keys_[kCapacity];
  int head_ = 0, count_ = 0;
  bool breakPressed_ = false;
};

}  // namespace zelmor

// Keystrokes that have come from the desktop or the page and wait for the program's next look at the
// keyboard: more than the PC's buffer holds, so that none is lost between two looks. The keys going down
// and up come here too: the PC's keyboard repeats a held key itself (key_repeat.h), and the host's own
// repeated key events are never passed on.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/host/key_repeat.h"
#include "platform/pc/machine.h"

namespace zelmor {

class ArrivingKeys {
 public:
  static constexpr int kCapacity = 64;
  // A time that stands for "when the program takes the key in".
  static constexpr int64_t kAtHandOver = std::numeric_limits<int64_t>::max();

  // A keystroke that does not repeat (text typed without a key held for it).
  void Add(Keystroke key);
  // The key `keyId` went down at `at` (the game's clock) and gives `key`: it goes into the buffer and
  // repeats while it is held.
  void Press(Keystroke key, int keyId, int64_t at);
  // A key that gives the game no keystroke went down (Shift, a hotkey of the window): the held key no
  // longer repeats.
  void PressOther(int64_t at);
  // The key `keyId` came up at `at`.
  void Release(int keyId, int64_t at);
  // Every key counts as up (the window lost the focus).
  void ReleaseAll(int64_t at) { Release(kAnyKey, at); }
  void AddCtrlBreak() { breakPressed_ = true; }
  bool Waiting() const { return count_ > 0 || breakPressed_; }
  // When the held key repeats next (-1: none), as far as the keys handed over so far tell.
  int64_t NextRepeatAt() const { return repeat_.NextAt(); }

  // Moves what came, and the repeats due by `now`, into the keyboard buffer (a keystroke is dropped when
  // the buffer is full, as on the PC) and a Ctrl-Break to the program. A replay takes its keys from the
  // recording: then the player's Escape or Ctrl-Break only asks it to stop. Returns whether it was asked to.
  bool HandOver(bool replaying, int64_t now);

 private:
  static constexpr int kAnyKey = std::numeric_limits<int>::min();
  enum class Kind : uint8_t { Typed, Press, Other, Release };
  struct Arrival {
    Kind kind = Kind::Typed;
    Keystroke key;
    int keyId = 0;
    int64_t at = 0;
  };
  void Queue(const Arrival& arrival);
  // Puts a keystroke into the buffer; true when a replay is asked to stop.
  bool Deliver(Keystroke key, bool replaying);

  Arrival arrivals_[kCapacity];
  int head_ = 0, count_ = 0;
  bool breakPressed_ = false;
  KeyRepeat repeat_;
  int heldId_ = 0;
  int64_t lastHandOver_ = std::numeric_limits<int64_t>::min();
};

}  // namespace zelmor

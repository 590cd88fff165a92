// A touch screen as the PC's keyboard. A swipe is the cursor key of its direction. A tap is a key (Space)
// wherever the program looks at the keyboard: it waits for a key (ReadKey), or does nothing but look at
// it (a text screen's "Press any key"), or, in graphics, has looked at it lately, whatever the pace of
// its looks: every tick in play, where the key stops the marker as any key does on the desktop, or every
// blink of a panel's "Press any key". While a text screen is still being revealed, or the graphics run
// without a look at the keyboard (the calibration, a fanfare), a tap is nothing: it would wait in the
// keyboard for a later question. Where the program reads a line, a tap asks for the phone's own keyboard
// instead; that lasts from the first line read until the program waits for a single key or leaves the
// text mode, so the pauses between two questions of a form count too.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace zelmor {

enum class TapMeaning {
  Nothing,
  Key,     // the key of the screen: Space
  Typing,  // the page's text field, for the phone's keyboard
};

enum class SwipeDirection { Up, Down, Left, Right };

class TouchKeys {
 public:
  // In graphics a look at the keyboard this recent (on the game's clock) makes a tap a key: twice the
  // slowest blink that looks once a cycle (hidden 100 ms, shown 100 ms), with room for a slow machine.
  static constexpr int64_t kRecentPollMicros = 600000;

  // The program looked at the keyboard (KeyPressed, ReadKey) at `gameMicros`.
  void Polled(int64_t gameMicros);
  // The program waits for a key (`inLine`: to read a line); WaitingDone when one came.
  void Waiting(bool inLine);
  void WaitingDone() { waiting_ = false; }
  // The display as it is now: leaving the text mode ends the typing.
  void Shown(DisplayMode mode);

  bool Typing() const { return typing_; }
  // `idlePolling`: the program's last looks at the keyboard had no wait between them; `gameMicros`: now.
  TapMeaning Tap(DisplayMode mode, bool idlePolling, int64_t gameMicros) const;

  static Keystroke SpaceKey() { return Keystroke{' ', 0}; }
  static Keystroke SwipeKey(SwipeDirection direction);

 private:
  int64_t lastPoll_ = -1;
  bool waiting_ = false;
  bool typing_ = false;
};

}  // namespace zelmor

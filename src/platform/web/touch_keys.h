// A touch screen as the PC's keyboard. A swipe on the picture is the cursor key of its direction. A tap
// is the key the screen waits for where there is one obvious key: the program waits for a key (ReadKey),
// or does nothing but look at the keyboard (a text screen's "Press any key"), or looks at it only a few
// times a second (a panel that blinks its prompt). In play the keyboard is looked at every tick, and a
// key would stop the marker, so a tap there is nothing; so it is while a screen is still being drawn.
// Where the program reads a line, a tap asks for the phone's own keyboard instead; that lasts from the
// first line read until the program waits for a single key or leaves the text mode, so the pauses
// between two questions of a form count too.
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
  // Looks at the keyboard this far apart (on the game's clock) are a prompt's, not play's ticks.
  static constexpr int64_t kPromptPollMicros = 150000;

  // The program looked at the keyboard (KeyPressed, ReadKey) at `gameMicros`.
  void Polled(int64_t gameMicros);
  // The program waits for a key (`inLine`: to read a line); WaitingDone when one came.
  void Waiting(bool inLine);
  void WaitingDone() { waiting_ = false; }
  // The display as it is now: leaving the text mode ends the typing.
  void Shown(DisplayMode mode);

  bool Typing() const { return typing_; }
  // `idlePolling`: the program's last looks at the keyboard had no wait between them.
  TapMeaning Tap(DisplayMode mode, bool idlePolling) const;

  static Keystroke SpaceKey() { return Keystroke{' ', 0}; }
  static Keystroke SwipeKey(SwipeDirection direction);

 private:
  int64_t lastPoll_ = -1;
  int64_t pollGap_ = 0;
  bool waiting_ = false;
  bool typing_ = false;
};

}  // namespace zelmor

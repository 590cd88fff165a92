// The game's clock in a web page.
//
// A page cannot block: it can only give the browser its thread back at a wait and be woken later, a few
// milliseconds late at best. So the game's clock moves by the waits the game makes -- a Delay ends exactly
// at its deadline -- and the page sleeps only while the game's clock is ahead of the real one. A late
// wake-up makes the next waits shorter instead of the game slower, so play keeps its pace on average.
// A page that falls far behind (a busy machine, a long stall) lets the lost time go instead of racing to
// make it up. While the tab is hidden the real clock stands still, and so does the game. A replay may be
// watched at a multiple of its pace: the real clock then runs that much faster than the browser's.
#pragma once

#include <cstdint>

namespace zelmor {

class PageClock {
 public:
  // How far the game's clock may fall behind the real one before the difference is let go.
  static constexpr int64_t kMaxLagMicros = 100000;

  // Clock 0 is the browser's `browserMicros` now.
  explicit PageClock(int64_t browserMicros) : since_(browserMicros) {}

  // The game's clock in microseconds.
  int64_t Now() const { return clock_; }

  // The real clock: the browser's time since the start, less the time the tab was hidden, times the pace.
  int64_t Real(int64_t browserMicros) const;

  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden, int64_t browserMicros);

  // From now on the real clock runs `pace` times as fast as the browser's (1: as fast).
  void SetPace(int pace, int64_t browserMicros);

  // The game waits until `deadline`: its clock goes there (never back). Returns how long the page must
  // sleep before the wait is over (0: the game is behind or on time and goes on at once).
  int64_t WaitUntil(int64_t deadline, int64_t browserMicros);

  // How far the game's clock is ahead of the real one now, in the browser's time: how long the page
  // sleeps until the real clock is there (0 when behind).
  int64_t Ahead(int64_t browserMicros) const;

  // The page has slept or worked for a while: a clock that fell too far behind lets the lag go.
  void CatchUp(int64_t browserMicros);

  // The game waited for the player (a key, the tab shown again): its clock is the real one.
  void Follow(int64_t browserMicros);

 private:
  int64_t since_;         // the browser's clock when the real one was last set (start, shown, a new pace)
  int64_t realThen_ = 0;  // the real clock then
  int64_t clock_ = 0;
  int pace_ = 1;
  bool hidden_ = false;
};

}  // namespace zelmor

/*
 * Keeps the game's clock, which only moves forward, against a real clock extrapolated from the
 * pair since_ and realThen_.
 */
#include "platform/web/page_clock.h"

#include <algorithm>

namespace zelmor {

int64_t PageClock::Real(int64_t browserMicros) const {
  if (hidden_) return realThen_;
  return realThen_ + std::max<int64_t>(0, browserMicros - since_) * pace_;
}

void PageClock::SetHidden(bool hidden, int64_t browserMicros) {
  if (hidden == hidden_) return;
  realThen_ = Real(browserMicros);
  since_ = browserMicros;
  hidden_ = hidden;
}

void PageClock::SetPace(int pace, int64_t browserMicros) {
  // Banks the time run so far at the old pace; with pace_ set first it would be rescaled.
  realThen_ = Real(browserMicros);
  since_ = browserMicros;
  pace_ = std::max(1, pace);
}

int64_t PageClock::Ahead(int64_t browserMicros) const {
  // Rounded up to cover the whole lead: 10 ahead at pace 4 sleeps (10 + 3) / 4 = 3.
  return (std::max<int64_t>(0, clock_ - Real(browserMicros)) + pace_ - 1) / pace_;
}

int64_t PageClock::WaitUntil(int64_t deadline, int64_t browserMicros) {
  clock_ = std::max(clock_, deadline);
  return Ahead(browserMicros);
}

void PageClock::CatchUp(int64_t browserMicros) { clock_ = std::max(clock_, Real(browserMicros) - kMaxLagMicros); }

void PageClock::Follow(int64_t browserMicros) { clock_ = std::max(clock_, Real(browserMicros)); }

}  // namespace zelmor

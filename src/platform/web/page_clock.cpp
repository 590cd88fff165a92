/*
 * Derives real time from the browser times callers pass in, and moves the game's clock only
 * through maxima, so it never runs backwards.
 */
#include "platform/web/page_clock.h"

#include <algorithm>

namespace zelmor {

int64_t PageClock::Real(int64_t browserMicros) const {
  const int64_t now = hidden_ ? hiddenSince_ : browserMicros;
  return std::max<int64_t>(0, now - start_ - hiddenTotal_);
}

void PageClock::SetHidden(bool hidden, int64_t browserMicros) {
  // A repeated report must not restart hiddenSince_, or hidden time already passed would count as
  // real.
  if (hidden == hidden_) return;
  if (hidden) {
    hiddenSince_ = browserMicros;
  } else {
    hiddenTotal_ += std::max<int64_t>(0, browserMicros - hiddenSince_);
  }
  hidden_ = hidden;
}

int64_t PageClock::Ahead(int64_t browserMicros) const { return std::max<int64_t>(0, clock_ - Real(browserMicros)); }

int64_t PageClock::WaitUntil(int64_t deadline, int64_t browserMicros) {
  clock_ = std::max(clock_, deadline);
  return Ahead(browserMicros);
}

// With Real at 500000, a clock at 300000 jumps to 400000, while one at 450000 stays.
void PageClock::CatchUp(int64_t browserMicros) { clock_ = std::max(clock_, Real(browserMicros) - kMaxLagMicros); }

void PageClock::Follow(int64_t browserMicros) { clock_ = std::max(clock_, Real(browserMicros)); }

}  // namespace zelmor

// The game's clock in the page: exact waits, the browser's late wake-ups, lag let go, hidden time, a pace.
#include "platform/web/page_clock.h"

#include <gtest/gtest.h>

namespace zelmor {
namespace {

constexpr int64_t kStart = 5'000'000;  // the browser's clock when the program started

TEST(PageClock, ADelayEndsAtItsDeadlineAndSleepsOnlyWhileAhead) {
  PageClock clock(kStart);
  EXPECT_EQ(clock.WaitUntil(10'000, kStart + 2'000), 8'000);  // 2 ms of work went by: 8 ms to sleep
  EXPECT_EQ(clock.Now(), 10'000);
  EXPECT_EQ(clock.WaitUntil(5'000, kStart + 11'000), 0);  // never back
  EXPECT_EQ(clock.Now(), 10'000);
  EXPECT_EQ(clock.Ahead(kStart + 9'000), 1'000);
}

// The browser wakes the page late: the next waits are shorter, so play keeps its pace on average.
TEST(PageClock, LateWakeUpsDoNotSlowThePace) {
  PageClock clock(kStart);
  int64_t browser = kStart;
  for (int tick = 0; tick < 100; ++tick) {
    const int64_t sleep = clock.WaitUntil(clock.Now() + 10'000, browser);
    browser += sleep > 0 ? sleep + 3'000 : 0;  // each sleep 3 ms late
    clock.CatchUp(browser);
  }
  EXPECT_EQ(clock.Now(), 1'000'000);
  EXPECT_LE(browser - kStart, 1'000'000 + 3'000);
}

TEST(PageClock, FarBehindTheLagIsLetGo) {
  PageClock clock(kStart);
  clock.WaitUntil(1'000, kStart);
  clock.CatchUp(kStart + 50'000);  // 49 ms behind: made up by the next waits
  EXPECT_EQ(clock.Now(), 1'000);
  clock.CatchUp(kStart + 1'000'000);  // a second's stall: only the last bit is made up
  EXPECT_EQ(clock.Now(), 1'000'000 - PageClock::kMaxLagMicros);
  clock.Follow(kStart + 1'200'000);  // a wait for a key: the clock is the real one
  EXPECT_EQ(clock.Now(), 1'200'000);
}

TEST(PageClock, HiddenTimeDoesNotCount) {
  PageClock clock(kStart);
  EXPECT_EQ(clock.WaitUntil(100'000, kStart + 40'000), 60'000);
  clock.SetHidden(true, kStart + 50'000);
  EXPECT_TRUE(clock.Hidden());
  EXPECT_EQ(clock.Real(kStart + 9'000'000), 50'000);  // the real clock stands still while hidden
  EXPECT_EQ(clock.Ahead(kStart + 9'000'000), 50'000);
  clock.SetHidden(false, kStart + 10'000'000);
  EXPECT_EQ(clock.Real(kStart + 10'030'000), 80'000);  // and goes on where it stood
  EXPECT_EQ(clock.Ahead(kStart + 10'030'000), 20'000);
  clock.CatchUp(kStart + 10'030'000);
  EXPECT_EQ(clock.Now(), 100'000);  // nothing to let go: the game did not fall behind while hidden
}

// A replay watched at double speed: the real clock, and with it the game's, runs twice as fast, from the
// moment the pace changed; hidden time still does not count.
TEST(PageClock, APaceRunsTheRealClockFaster) {
  PageClock clock(kStart);
  clock.SetPace(2, kStart + 100'000);
  EXPECT_EQ(clock.Real(kStart + 150'000), 200'000);
  EXPECT_EQ(clock.WaitUntil(300'000, kStart + 150'000), 50'000);  // 100 ms ahead: 50 ms of the browser's
  clock.SetHidden(true, kStart + 200'000);
  EXPECT_EQ(clock.Real(kStart + 900'000), 300'000);
  clock.SetHidden(false, kStart + 1'000'000);
  clock.SetPace(1, kStart + 1'010'000);
  EXPECT_EQ(clock.Real(kStart + 1'020'000), 330'000);
}

}  // namespace
}  // namespace zelmor

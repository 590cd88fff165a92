// The stopwatch's arithmetic on given readings of channel 0 and the tick count, and its use of the
// hardware through the clock.
#include "timer/interval_timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace zelmor {
namespace {

// The counter value whose elapsed counts convert to exactly `micros` microseconds.
uint16_t CountWorth(uint16_t micros) {
  for (uint32_t counts = 0; counts <= 65535; ++counts) {
    if ((counts * 8381 + 5000) / 10000 == micros) return static_cast<uint16_t>(65535 - counts);
  }
  ADD_FAILURE() << "no count is worth " << micros << " us";
  return 65535;
}

struct StopCase {
  const char* what;
  uint16_t count;
  uint16_t ticks;
  uint16_t overhead;
  uint16_t seconds, milli, micro;
};

class TimerStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(TimerStopTest, ConvertsTheReadings) {
  const StopCase& c = GetParam();
  TimerState t;
  t.startTick = 65530;  // the tick difference wraps like the 16-bit count does
  t.overheadMicro = c.overhead;
  TimerStopWith(t, c.count, static_cast<uint16_t>(t.startTick + c.ticks));
  EXPECT_EQ(t.elapsedSeconds, c.seconds) << c.what;
  EXPECT_EQ(t.elapsedMilli, c.milli) << c.what;
  EXPECT_EQ(t.elapsedMicro, c.micro) << c.what;
  EXPECT_EQ(t.overheadMicro, c.overhead) << "only a pending overhead is stored";
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TimerStopTest,
    ::testing::Values(
        StopCase{"count 65535: no time", 65535, 0, 0, 0, 0, 0},
        StopCase{"count 0: 65535 counts round to 54925 us", 0, 0, 0, 0, 54, 925},
        StopCase{"one tick and count 65535", 65535, 1, 0, 0, 54, 925},
        StopCase{"500 us and one tick", CountWorth(500), 1, 0, 0, 55, 425},
        StopCase{"1200 ms carry to seconds", CountWorth(46575), 21, 0, 1, 200, 0},
        StopCase{"below the overhead without a tick: exactly 0", CountWorth(3), 0, 10, 0, 0, 0},
        StopCase{"overhead borrows a millisecond from the ticks", CountWorth(50), 1, 990, 0, 53, 985},
        StopCase{"overhead subtracted", CountWorth(700), 0, 40, 0, 0, 660}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return "case" + std::to_string(param.index); });

TEST(TimerStop, RoundsTheCountToTheNearestMicrosecond) {
  TimerState t;
  TimerStopWith(t, 65535 - 597, 0);  // 597 counts = 500.35 us
  EXPECT_EQ(t.elapsedMicro, 500);
  TimerStopWith(t, 65535 - 1, 0);  // 1 count = 0.8381 us
  EXPECT_EQ(t.elapsedMicro, 1);
}

TEST(TimerStop, FirstStopAfterResetStoresItsMicrosecondsAsOverhead) {
  TimerState t;
  t.overheadPending = 1;  // as TimerReset leaves it, with overheadMicro 0
  TimerStopWith(t, CountWorth(1234), 0);
  EXPECT_EQ(t.elapsedMilli, 1);
  EXPECT_EQ(t.overheadMicro, 234) << "the microseconds after the carry";
  EXPECT_EQ(t.overheadPending, 0);
  t.elapsedMicro = t.elapsedMilli = t.elapsedSeconds = 0;
  TimerStopWith(t, CountWorth(1234), 0);
  EXPECT_EQ(t.elapsedMilli, 1);
  EXPECT_EQ(t.elapsedMicro, 0) << "the next stop subtracts it";
}

TEST(TimerStop, AccumulatesTheSavedTotalWithCarries) {
  TimerState t;
  t.accumulatePending = 1;
  t.savedSeconds = 0;
  t.savedMilli = 999;
  t.savedMicro = 999;
  TimerStopWith(t, CountWorth(1), 0);
  EXPECT_EQ(t.elapsedSeconds, 1);
  EXPECT_EQ(t.elapsedMilli, 0);
  EXPECT_EQ(t.elapsedMicro, 0);
  EXPECT_EQ(t.accumulatePending, 0);

  t.accumulatePending = 1;
  t.savedSeconds = 3;
  t.savedMilli = 10;
  t.savedMicro = 20;
  t.elapsedMicro = t.elapsedMilli = t.elapsedSeconds = 0;
  TimerStopWith(t, CountWorth(5), 0);
  EXPECT_EQ(t.elapsedSeconds, 3);
  EXPECT_EQ(t.elapsedMilli, 10);
  EXPECT_EQ(t.elapsedMicro, 25);
}

TEST(TimerStop, ASecondStopWithoutStartAddsItsTicksOntoTheResult) {
  TimerState t;
  TimerStopWith(t, 65535, 1);
  TimerStopWith(t, 65535, 1);
  EXPECT_EQ(t.elapsedMilli, 54 + 54);
}

TEST(TimerReport, WritesThreeLinesWithoutLeadingZeros) {
  TimerState t;
  t.elapsedSeconds = 0;
  t.elapsedMilli = 450;
  t.elapsedMicro = 7;
  EXPECT_EQ(TimerReportText(t), "Seconds: 0\r\nMilli-seconds: 450\r\nMicro-seconds: 7\r\n");
  t.elapsedSeconds = 65535;
  EXPECT_EQ(TimerReportText(t).substr(0, 16), "Seconds: 65535\r\n");
}

TEST(TimerReport, GoesToStandardOutput) {
  Timer = TimerState{};
  Timer.elapsedMilli = 12;
  ::testing::internal::CaptureStdout();
  TimerReport();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Seconds: 0\r\nMilli-seconds: 12\r\nMicro-seconds: 0\r\n");
}

// A backend whose clock the test sets.
class StoppedClock final : public Backend {
 public:
  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t deadline) override { if (deadline > now) now = deadline; }
  void PollInput() override {}
  void WaitForKey() override {}
  int64_t now = 0;
};

class TimerOnTheClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    InstallBackend(&clock_);
    Timer = TimerState{};
  }
  void TearDown() override { InstallBackend(nullptr); }
  StoppedClock clock_;
};

TEST_F(TimerOnTheClock, MeasuresTheTimeSinceTheStart) {
  clock_.now = 123'456'789;  // the start falls anywhere in a tick: channel 0 restarts in phase with it
  TimerInit();
  EXPECT_EQ(Timer.overheadMicro, 0) << "no time passes between start and stop on a stopped clock";
  TimerStart();
  clock_.now += 6'400'000;
  TimerStop();
  uint16_t micro = 1, milli = 1, seconds = 1;
  TimerRead(micro, milli, seconds);
  // 6.4 s within the counter's resolution of 0.84 us and the tick's 54.925 ms per 65536 counts.
  const int64_t measured = seconds * 1'000'000LL + milli * 1000LL + micro;
  EXPECT_NEAR(static_cast<double>(measured), 6'400'000.0, 60.0);
  EXPECT_EQ(seconds, 6);
  EXPECT_EQ(milli, 399);
}

TEST_F(TimerOnTheClock, ResumeAddsTheNextInterval) {
  TimerInit();
  TimerStart();
  clock_.now += 1'000'000;
  TimerStop();
  TimerResume();
  clock_.now += 2'000'000;
  TimerStop();
  const int64_t total = Timer.elapsedSeconds * 1'000'000LL + Timer.elapsedMilli * 1000LL + Timer.elapsedMicro;
  EXPECT_NEAR(static_cast<double>(total), 3'000'000.0, 60.0);
}

// A clock that moves on a microsecond every time it is read, as a real one does between two readings.
class RunningClock final : public Backend {
 public:
  int64_t NowMicros() override { return now++; }
  void WaitUntil(int64_t deadline) override { if (deadline > now) now = deadline; }
  void PollInput() override {}
  void WaitForKey() override {}
  int64_t now = 0;
};

// The count and the tick count must come from one moment: read apart, a stop right at a tick boundary
// would take the old tick's count with the new tick and come out a whole tick (55 ms) long.
TEST(TimerOnARunningClock, AStopAtATickBoundaryIsNotATickLong) {
  for (int64_t offset = -4; offset <= 4; ++offset) {
    ResetMachine();
    RunningClock clock;
    InstallBackend(&clock);
    Timer = TimerState{};
    TimerStart();
    const int64_t start = clock.now;
    clock.now = start + 54925 + offset;  // one tick after the restart, give or take a few microseconds
    TimerStop();
    InstallBackend(nullptr);
    const int64_t measured = Timer.elapsedSeconds * 1'000'000LL + Timer.elapsedMilli * 1000LL + Timer.elapsedMicro;
    EXPECT_NEAR(static_cast<double>(measured), static_cast<double>(54925 + offset), 5.0) << offset;
  }
}

TEST(TimerStateJson, NamesEveryField) {
  Timer = TimerState{};
  Timer.overheadMicro = 17;
  Timer.elapsedSeconds = 6;
  const std::string json = TimerStateJson();
  for (const char* name : {"overheadPending", "accumulatePending", "savedMicro", "savedMilli", "savedSeconds",
                           "startTick", "elapsedMicro", "elapsedMilli", "elapsedSeconds", "overheadMicro"}) {
    EXPECT_NE(json.find(std::string("\"") + name + "\": "), std::string::npos) << name;
  }
  EXPECT_NE(json.find("\"overheadMicro\": 17"), std::string::npos);
  EXPECT_NE(json.find("\"elapsedSeconds\": 6"), std::string::npos);
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
}

}  // namespace
}  // namespace zelmor

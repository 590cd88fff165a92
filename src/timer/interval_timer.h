// The interval timer: a stopwatch with microsecond resolution on channel 0 of the interval timer and
// the BIOS tick count. Channel 0 counts down from 65536 at 1 193 182 Hz and restarts at every tick, in
// phase with TimerStart, so the elapsed time is ticks x 65536 counts plus (65535 - count) counts.
// Intervals of up to 1193 ticks (about 65.5 s) fit.
#pragma once

#include <cstdint>
#include <string>

namespace zelmor {

// The stopwatch's own record, kept apart from GameState. All zero when the program starts.
struct TimerState {
  uint16_t overheadPending = 0;    // bit 0: the next TimerStop stores its microseconds as the overhead
  uint16_t accumulatePending = 0;  // bit 0: the next TimerStop adds the total saved by TimerResume
  uint16_t savedMicro = 0, savedMilli = 0, savedSeconds = 0;
  uint16_t startTick = 0;  // low 16 bits of the BIOS tick count at the last TimerStart
  uint16_t elapsedMicro = 0, elapsedMilli = 0, elapsedSeconds = 0;
  uint16_t overheadMicro = 0;  // subtracted from every measurement
};

extern TimerState Timer;

void TimerInit();    // once at program start: TimerReset, TimerStart, TimerStop, which measure the overhead
void TimerReset();   // the next stop measures the overhead anew
void TimerStart();   // zero the result, restart channel 0, note the tick count
void TimerStop();    // the time since TimerStart, less the overhead, into the elapsed fields
void TimerRead(uint16_t& micro, uint16_t& milli, uint16_t& seconds);
void TimerResume();  // start again, adding the current result to the next stop's
void TimerReport();  // the result as three lines on standard output

// The arithmetic of TimerStop on the readings it takes: the latched count of channel 0 and the low 16
// bits of the BIOS tick count.
void TimerStopWith(TimerState& timer, uint16_t count, uint16_t nowTick);

// The three report lines, each ended by carriage return and line feed.
std::string TimerReportText(const TimerState& timer);

// TimerState as the JSON object of the headless dump's "timer" entry.
std::string TimerStateJson();

}  // namespace zelmor

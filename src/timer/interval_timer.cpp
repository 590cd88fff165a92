// The stopwatch. Every sum and quotient below stays in unsigned 16 bits and every product of two 16-bit
// values in 32 bits, so the results match the timer's own arithmetic to the microsecond, rounding and
// carries included.
#include "timer/interval_timer.h"

#include <cstdio>

#include "platform/pc/clock.h"

namespace zelmor {

constinit TimerState Timer;

namespace {

constexpr uint16_t kNoTimeCount = 65535;     // the count right after a restart
constexpr uint32_t kMicroPerCountNum = 8381;  // one count is 8381/10000 us
constexpr uint32_t kMicroPerCountDen = 10000;
constexpr uint32_t kRoundUpFrom = 5000;
constexpr uint32_t kMicroPerTick = 54925;  // 65536 counts
constexpr uint16_t kCarry = 1000;

uint16_t U16(uint32_t v) { return static_cast<uint16_t>(v); }

}  // namespace

void TimerReset() {
  Timer.overheadPending = 1;
  Timer.overheadMicro = 0;
  Timer.accumulatePending = 0;
}

void TimerStart() {
  Timer.elapsedMicro = 0;
  Timer.elapsedMilli = 0;
  Timer.elapsedSeconds = 0;
  PitRestart();  // channel 0, mode 2, count 65536: it restarts in phase with us
  Timer.startTick = BiosTickCount();
}

void TimerStopWith(TimerState& t, uint16_t count, uint16_t nowTick) {
  const uint32_t counts = U16(kNoTimeCount - count);
  const uint32_t product = counts * kMicroPerCountNum;
  t.elapsedMicro = U16(product / kMicroPerCountDen);
  if (product % kMicroPerCountDen >= kRoundUpFrom) t.elapsedMicro = U16(t.elapsedMicro + 1u);

  const uint32_t ticks = U16(nowTick - t.startTick);
  uint16_t tickMilli = U16(ticks * kMicroPerTick / 1000u);
  const uint16_t tickMicro = U16(ticks * kMicroPerTick % 1000u);

  // A stop sooner than the overhead itself must not go below zero.
  if (tickMilli == 0 && t.elapsedMicro < t.overheadMicro) t.elapsedMicro = t.overheadMicro;

  uint16_t sum = U16(tickMicro + t.elapsedMicro);
  if (sum < t.overheadMicro) {
    tickMilli = U16(tickMilli - 1u);
    sum = U16(sum + kCarry);
  }
  t.elapsedMicro = U16(sum - t.overheadMicro);

  // The carries assign only when there is one; otherwise the field keeps what TimerStart left there.
  if (t.elapsedMicro >= kCarry) {
    t.elapsedMilli = U16(t.elapsedMicro / kCarry);
    t.elapsedMicro = U16(t.elapsedMicro % kCarry);
  }
  t.elapsedMilli = U16(t.elapsedMilli + tickMilli);
  if (t.elapsedMilli >= kCarry) {
    t.elapsedSeconds = U16(t.elapsedMilli / kCarry);
    t.elapsedMilli = U16(t.elapsedMilli % kCarry);
  }

  if ((t.overheadPending & 1u) != 0) {
    t.overheadMicro = t.elapsedMicro;
    t.overheadPending = 0;
  }

  if ((t.accumulatePending & 1u) != 0) {
    t.accumulatePending = 0;
    uint16_t m = U16(t.savedMicro + t.elapsedMicro);
    if (m >= kCarry) {
      t.elapsedMilli = U16(t.elapsedMilli + m / kCarry);
      m = U16(m % kCarry);
    }
    t.elapsedMicro = m;
    uint16_t n = U16(t.savedMilli + t.elapsedMilli);
    if (n >= kCarry) {
      t.elapsedSeconds = U16(t.elapsedSeconds + n / kCarry);
      n = U16(n % kCarry);
    }
    t.elapsedMilli = n;
    t.elapsedSeconds = U16(t.elapsedSeconds + t.savedSeconds);
  }
}

void TimerStop() {
  // On the PC the latch and the tick read ran with interrupts off so that the two readings agree.
  const PitReading reading = PitLatchCountAndTicks();
  const uint16_t count = reading.count;
  const uint16_t nowTick = reading.ticks;
  TimerStopWith(Timer, count, nowTick);
}

void TimerRead(uint16_t& micro, uint16_t& milli, uint16_t& seconds) {
  micro = Timer.elapsedMicro;
  milli = Timer.elapsedMilli;
  seconds = Timer.elapsedSeconds;
}

void TimerResume() {
  Timer.accumulatePending = 1;
  Timer.savedSeconds = Timer.elapsedSeconds;
  Timer.savedMilli = Timer.elapsedMilli;
  Timer.savedMicro = Timer.elapsedMicro;
  TimerStart();
}

void TimerInit() {
  TimerReset();
  TimerStart();
  TimerStop();
}

namespace {

// Decimal without leading zeros: a buffer of five "0"s, the digits placed from its right end, the output
// starting at the last digit placed (so zero is the single digit 0).
void AppendNumber(std::string& out, uint16_t value) {
  char digits[5] = {'0', '0', '0', '0', '0'};
  int pos = 5;
  do {
    digits[--pos] = static_cast<char>('0' + value % 10);
    value = U16(value / 10u);
  } while (value != 0);
  out.append(digits + pos, digits + 5);
}

}  // namespace

std::string TimerReportText(const TimerState& t) {
  std::string out;
  out += "Seconds: ";
  AppendNumber(out, t.elapsedSeconds);
  out += "\r\n";
  out += "Milli-seconds: ";
  AppendNumber(out, t.elapsedMilli);
  out += "\r\n";
  out += "Micro-seconds: ";
  AppendNumber(out, t.elapsedMicro);
  out += "\r\n";
  return out;
}

void TimerReport() {
  // Straight to standard output, past the console unit, as the DOS string output did.
  const std::string text = TimerReportText(Timer);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string TimerStateJson() {
  const TimerState& t = Timer;
  struct Field {
    const char* name;
    uint16_t value;
  };
  const Field fields[] = {
      {"overheadPending", t.overheadPending}, {"accumulatePending", t.accumulatePending},
      {"savedMicro", t.savedMicro},           {"savedMilli", t.savedMilli},
      {"savedSeconds", t.savedSeconds},       {"startTick", t.startTick},
      {"elapsedMicro", t.elapsedMicro},       {"elapsedMilli", t.elapsedMilli},
      {"elapsedSeconds", t.elapsedSeconds},   {"overheadMicro", t.overheadMicro},
  };
  std::string out = "{";
  bool first = true;
  for (const Field& f : fields) {
    if (!first) out += ", ";
    first = false;
    out += '"';
    out += f.name;
    out += "\": ";
    out += std::to_string(f.value);
  }
  out += "}";
  return out;
}

}  // namespace zelmor

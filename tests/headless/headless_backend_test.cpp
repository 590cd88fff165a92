// The headless backend's clock and key script as a program sees them through ReadKey, KeyPressed and
// Delay, and the three ways a run ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor {
namespace {

struct Read {
  int code;
  int64_t ms;
  bool operator==(const Read&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Read& r) { return out << "{" << r.code << " @" << r.ms << "}"; }

std::vector<Read> reads;

struct Outcome {
  ProgramEnd end;
  int64_t clockMicros;
};

// Runs `program` on a headless backend with `script`, as RunHeadless does but without the command line.
Outcome RunWith(const char* script, HeadlessLimits limits, void (*program)()) {
  ResetMachine();
  reads.clear();
  std::string error;
  const auto parsed = ParseKeyScript(script, error);
  EXPECT_TRUE(parsed.has_value()) << error;
  HeadlessBackend backend(parsed.value_or(KeyScript{}), limits);
  InstallBackend(&backend);
  ProgramHooks hooks;
  hooks.program = program;
  const ProgramEnd end = RunProgram(hooks);
  InstallBackend(nullptr);
  return {end, backend.NowMicros()};
}

void RecordKey() { reads.push_back({ReadKey(), ClockMillis()}); }

// Reads every key, spending 30 ms on each.
void SlowReader() {
  for (;;) {
    RecordKey();
    Delay(30);
  }
}

void EagerReader() {
  for (;;) RecordKey();
}

TEST(HeadlessKeys, EachArrivalComesItsWaitAfterThePreviousOneWasRead) {
  // "ab" arrives at 100; Up 50 ms after "b" was read (130); Enter and Esc together when Up was read;
  // "A" 20 ms after Esc was read. The program's own 30 ms per key decide when the keys are read.
  const Outcome run = RunWith("wait:100 \"ab\" wait:50 Up [Enter Esc] wait:20 code:0x41", {}, SlowReader);
  const std::vector<Read> expected = {{'a', 100}, {'b', 130}, {0, 180}, {72, 210},
                                      {13, 240},  {27, 270},  {65, 300}};
  EXPECT_EQ(reads, expected);
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(run.clockMicros, 330'000);
}

TEST(HeadlessKeys, AWaitingReadKeyJumpsToTheArrival) {
  const Outcome run = RunWith("wait:250 \"x\" wait:1000 F12 wait:7 \"y\"", {}, EagerReader);
  const std::vector<Read> expected = {{'x', 250}, {0, 1250}, {0x86, 1250}, {'y', 1257}};
  EXPECT_EQ(reads, expected);
  EXPECT_EQ(run.clockMicros, 1'257'000);
}

void PollThenRead() {
  while (!KeyPressed()) {
  }
  RecordKey();
  while (!KeyPressed()) {
  }
  RecordKey();
}

TEST(HeadlessKeys, PollingSeesAKeyAtItsArrival) {
  RunWith("wait:250 \"x\" wait:3 \"y\"", {}, PollThenRead);
  const std::vector<Read> expected = {{'x', 250}, {'y', 253}};
  EXPECT_EQ(reads, expected);
}

void ReadAfterAWait() {
  Delay(500);
  EagerReader();
}

TEST(HeadlessKeys, AGroupLargerThanTheBufferWaitsForRoomAndDropsNothing) {
  RunWith("[\"abcdefghijklmnopqrst\"] wait:40 Enter", {}, ReadAfterAWait);
  ASSERT_EQ(reads.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(reads[i], (Read{'a' + i, 500})) << i;
  EXPECT_EQ(reads[20], (Read{13, 540}));  // timed from the read of "t", the last of the group
}

TEST(HeadlessKeys, AHeldKeyRepeatsAsThePcKeyboardDid) {
  // Left held for 2 s from 100 ms: its keystroke, the first repeat 500 ms later, then one every 91.7 ms
  // until it comes up (17 repeats); "x" comes 10 ms after the release, as the repeats were read at once.
  const Outcome run = RunWith("wait:100 hold:Left:2000 wait:10 \"x\"", {}, EagerReader);
  std::vector<Read> expected = {{0, 100}, {75, 100}};
  for (int k = 0; k < 17; ++k) {
    const int64_t ms = (100'000 + 500'000 + (k * 10'000'000 + 54) / 109) / 1000;
    expected.push_back({0, ms});
    expected.push_back({75, ms});
  }
  expected.push_back({'x', 2110});
  EXPECT_EQ(reads, expected);
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
}

TEST(HeadlessKeys, RepeatsIntoAFullBufferAreLostAndTheNextKeyWaitsForTheRelease) {
  // Nothing reads for 3 s: the held "a" and 14 of its 28 repeats fill the buffer, the rest are lost.
  // "b" is timed from the release at 3 s, not from when "a" was read.
  RunWith("hold:a:3000 wait:5 \"b\"", {}, [] {
    Delay(1000);
    Delay(2000);
    EagerReader();
  });
  ASSERT_EQ(reads.size(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(reads[i], (Read{'a', 3000})) << i;
  EXPECT_EQ(reads[15], (Read{'b', 3005}));
}

TEST(HeadlessKeys, PauseHoldsThePcUntilTheNextKeyWhichGoesNoFurther) {
  // The 2 s before "b" pass with the clock standing still, and "b" only ends the pause; "c" comes 10 ms
  // after it. Of a group that ends a pause only the first key goes; a Ctrl-Break ends it and acts.
  RunWith("wait:100 \"a\" pause wait:2000 \"b\" wait:10 \"c\" pause wait:500 [\"xy\"]", {}, EagerReader);
  EXPECT_EQ(reads, (std::vector<Read>{{'a', 100}, {'c', 110}, {'y', 110}}));
  const Outcome run = RunWith("\"a\" pause wait:300 break", {}, EagerReader);
  EXPECT_EQ(run.end.exitCode, 255);
  EXPECT_EQ(run.clockMicros, 0);
}

void ReadALine() {
  const std::string_view line = ReadLn();
  reads.push_back({static_cast<int>(line.size()), ClockMillis()});
}

TEST(HeadlessKeys, LineInputWaitsForTheKeysOfItsLine) {
  // "bob" at once; Enter 100 ms after the last "b" was read.
  const Outcome run = RunWith("\"bob\" wait:100 Enter", {}, ReadALine);
  EXPECT_EQ(reads, (std::vector<Read>{{3, 100}}));
  EXPECT_EQ(run.end.reason, EndReason::Halt);
}

void ReadThenIdle() {
  RecordKey();
  for (;;) {
    Delay(10);
    if (KeyPressed()) RecordKey();
  }
}

TEST(HeadlessKeys, BreakEndsTheProgramAtTheNextReadKey) {
  const Outcome run = RunWith("\"a\" wait:95 break \"z\"", {}, ReadThenIdle);
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 255);
  EXPECT_EQ(run.clockMicros, 100'000);  // the first poll after the break's arrival at 95
  EXPECT_EQ(reads, (std::vector<Read>{{'a', 0}}));
}

void HaltAfterAWhile() {
  Delay(123);
  Halt(7);
}
void ReturnAtOnce() {}

void ReadForever() {
  for (;;) {
    RecordKey();
    Delay(50);
  }
}

void DelayForever() {
  for (;;) Delay(7);
}

void PollForever() {
  for (;;) KeyPressed();
}

void ReadThenDelayForever() {
  RecordKey();
  DelayForever();
}

void DelayThenRead() {
  for (int i = 0; i < 10; ++i) Delay(300);
  ReadThenDelayForever();
}

struct EndCase {
  const char* what;
  const char* script;
  HeadlessLimits limits;
  void (*program)();
  EndReason reason;
  int exitCode;
  int64_t clockMicros;
};

TEST(HeadlessEnd, EachEndingStopsTheClockWhereItShould) {
  const EndCase cases[] = {
      {"halt keeps the program's exit code", "", {}, HaltAfterAWhile, EndReason::Halt, 7, 123'000},
      {"returning is a halt with 0", "\"a\"", {}, ReturnAtOnce, EndReason::Halt, 0, 0},
      {"blocking after the last key", "\"a\" wait:20 \"b\"", {}, ReadForever, EndReason::KeysExhausted, 0,
       100'000},
      {"no script: a ReadKey ends at once", "", {}, ReadForever, EndReason::KeysExhausted, 0, 0},
      {"linger after the last key", "wait:200 \"a\"", {}, ReadThenDelayForever, EndReason::KeysExhausted, 0,
       1'200'000},
      {"a shorter linger", "wait:200 \"a\"", {250'000, -1}, ReadThenDelayForever, EndReason::KeysExhausted, 0,
       450'000},
      {"a trailing wait comes before the linger", "\"a\" wait:300", {100'000, -1}, ReadThenDelayForever,
       EndReason::KeysExhausted, 0, 400'000},
      {"no script: linger from clock 0", "", {}, PollForever, EndReason::KeysExhausted, 0, 1'000'000},
      {"linger 0", "", {0, -1}, DelayForever, EndReason::KeysExhausted, 0, 0},
      {"time limit inside a Delay", "", {-1, 1'000'000}, DelayForever, EndReason::TimeLimit, 0, 1'000'000},
      {"time limit inside idle polling", "", {-1, 2'500}, PollForever, EndReason::TimeLimit, 0, 2'500},
      {"time limit before a late key", "wait:5000 \"a\"", {-1, 2'000'000}, ReadForever, EndReason::TimeLimit,
       0, 2'000'000},
      {"time limit before the linger", "", {1'000'000, 999'000}, DelayForever, EndReason::TimeLimit, 0,
       999'000},
      {"keys still to come hold off the linger", "wait:2900 \"a\"", {100'000, -1}, DelayThenRead,
       EndReason::KeysExhausted, 0, 3'100'000},
  };
  for (const EndCase& c : cases) {
    const Outcome run = RunWith(c.script, c.limits, c.program);
    EXPECT_EQ(run.end.reason, c.reason) << c.what;
    EXPECT_EQ(run.end.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.clockMicros, c.clockMicros) << c.what;
  }
}

TEST(HeadlessEnd, WithoutAnInstalledBackendAWaitForAKeyEndsTheRun) {
  ResetMachine();
  ProgramHooks hooks;
  hooks.program = [] {
    Delay(5000);  // no limit by time on the default backend
    ReadKey();
  };
  EXPECT_EQ(RunProgram(hooks).reason, EndReason::KeysExhausted);
}

}  // namespace
}  // namespace zelmor

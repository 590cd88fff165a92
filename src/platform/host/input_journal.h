// Recording and replaying what steers a run from outside (replay_file.h): the random seeds, the interval
// timer's readings and the keystrokes, each keystroke with the number of keyboard polls (KeyPressed and
// ReadKey calls) made before it became visible to the program.
//
// A keystroke that a backend puts into the buffer during a poll (a ReadKey waiting, the idle millisecond of
// a KeyPressed) is visible to that poll; one that comes at any other time (during a Delay) to the next one.
// A replay puts each keystroke into the buffer as the poll it was visible to begins, so the program sees the
// same keys at the same polls, takes the same timer readings and draws the same random numbers, and plays
// the same game whether it was recorded in the window on a real clock or headless on a virtual one.
// Ctrl-Break is acted on by console output too, so it also carries the number of console outputs' Ctrl-Break
// tests made before it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"
#include "platform/host/replay_file.h"

namespace zelmor {

// ---- The front ends ----

// Reads a recording from `path`; on failure `error` says why ("FILE: line N: ...").
bool LoadReplayFile(const std::string& path, Replay& replay, std::string& error);

// Starts writing a recording of the run about to start to `path`, with the random generator's state as
// set now. False (and `error`) when the file cannot be made.
bool StartRecording(const std::string& path, std::string& error);
// Starts replaying: seeds the random generator and hands out the recorded seeds, readings and keys.
void StartReplay(Replay replay);
bool Replaying();
// After the run ended as `end`. Recording: writes the end line and closes the file. Replaying: checks that
// the program ended as the recorded run did. False with `error` on a failure or a difference. A replay cut
// short (the time limit, the window closed or stopped) is no difference.
bool FinishJournal(const ProgramEnd& end, std::string& error);
// Forgets any recording or replay and the poll counts (tests, between runs).
void ResetJournal();

// What went wrong when a replay ended as EndReason::ReplayMismatch.
const char* ReplayMismatchMessage();
// Keyboard polls begun so far in this run.
int64_t KeyboardPollsMade();

// ---- The platform's services ----

// One keyboard poll, from the start of KeyPressed or ReadKey to its end. `mayWait`: a ReadKey that finds
// nothing waiting, which a replay holds back to the recorded moment of its key, so the window shows the
// replay at its original pace.
class KeyboardPoll {
 public:
  explicit KeyboardPoll(bool mayWait);
  ~KeyboardPoll();
  KeyboardPoll(const KeyboardPoll&) = delete;
  KeyboardPoll& operator=(const KeyboardPoll&) = delete;

 private:
  int unwinding_;  // a run that ends inside the poll leaves it counted as begun, not made whole
};

// One wait outside the keyboard polls: a Delay of more than 0 ms, or a paced frame.
class BackendWait {
 public:
  BackendWait();
  ~BackendWait();
  BackendWait(const BackendWait&) = delete;
  BackendWait& operator=(const BackendWait&) = delete;

 private:
  int unwinding_;
};

// ReadKey has found the buffer empty and is about to wait for the backend. A replay never waits there:
// it ends if the recorded run ended waiting here, and reports a mismatch otherwise.
void JournalReadWaits();
// A backend put a keystroke into the buffer / pressed Ctrl-Break.
void JournalKeyPushed(Keystroke key);
void JournalBreakPressed();
// CheckBreak is about to test for a pending Ctrl-Break.
void JournalBreakCheck();
// Randomize takes a seed from the clock: the recorded one instead while replaying.
uint32_t JournalClockSeed(uint32_t fromClock);
// The interval timer is read: the recorded reading instead while replaying.
PitReading JournalTimerReading(PitReading live);

}  // namespace zelmor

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
// tests made before it. A ReadKey that waited for its key when recorded waits in a replay until the key's
// recorded moment, so the window shows a replay at its original pace. The journal watches the PC through
// its input tap (input_tap.h).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/dos/program_end.h"
#include "platform/host/replay_file.h"

namespace zelmor {

// Reads a recording from `path`; on failure `error` says why ("FILE: line N: ...").
bool LoadReplayFile(const std::string& path, Replay& replay, std::string& error);

// Starts writing a recording of the run about to start to `path`, with the random generator's state as
// set now, and installs the journal as the PC's input tap. False (and `error`) when the file cannot be made
// or is no ordinary file (a FIFO, a device, a folder), or the disk takes not even its first lines (then no
// file is left). A write that fails later is said on standard error at once, and the file is removed at the
// end.
bool StartRecording(const std::string& path, std::string& error);
// The same, with the recording kept in memory instead of a file (the page, which offers it as a link).
void StartRecordingInMemory();
// The recording kept in memory: while it runs, what it holds so far with the end line of a run stopped
// now (after the polls and waits made whole, as when the window is closed), which replays to the screen
// and state of now; once FinishJournal has ended it, the whole of it. Empty when there is none.
std::string RecordingInMemory();
// Starts replaying: seeds the random generator, installs the journal as the PC's input tap and hands out
// the recorded seeds, readings and keys.
void StartReplay(Replay replay);
bool Replaying();
// After the run ended as `end`. Recording: writes the end line and closes the file (removed when a write
// failed). Replaying: checks that
// the program ended as the recorded run did. False with `error` on a failure or a difference. A replay cut
// short (the time limit, the window closed or stopped) is no difference.
bool FinishJournal(const ProgramEnd& end, std::string& error);
// Forgets any recording or replay and the poll counts, and takes the journal's tap out (tests, between runs).
void ResetJournal();

// What went wrong when a replay ended as EndReason::ReplayMismatch.
const char* ReplayMismatchMessage();
// Keyboard polls begun so far in this run (recording or replaying).
int64_t KeyboardPollsMade();
// While replaying: the replay's own copies of the files it used (the journal is also the text files' file
// tap: a recording keeps each file as the run first found it, and a replay uses those copies instead of the
// disk's files), as the run has left them so far.
const std::deque<ReplayFile>& ReplayedFiles();

}  // namespace zelmor

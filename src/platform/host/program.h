// Running the program on a backend. main picks the backend from the command line; the game hands over its
// entry and what the headless dumps show of its state.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/program_end.h"

namespace zelmor {

struct ProgramHooks {
  void (*program)() = nullptr;          // the game, from start-up to its end
  std::string (*gameJson)() = nullptr;  // GameState as a JSON object, for state.json
  std::string (*timerJson)() = nullptr; // TimerState as a JSON object, for state.json
  std::string_view dataFile;            // the game's own file, whose folder is the data folder
  bool (*gameOver)() = nullptr;         // a game's end is on the screen (the page offers its link then)
};

// The end as state.json and the recordings name it: "halt", "keys-exhausted", "time-limit"
// ("replay-mismatch" for a replay that no longer matches the program; "window-closed" only in a recording
// of the window).
const char* EndName(EndReason reason);

// Runs hooks.program on the backend in force and returns how it ended.
ProgramEnd RunProgram(const ProgramHooks& hooks);

// The front ends. Each parses its own options, installs its backend, runs the program and returns the
// process's exit status. The web build has only the page (its options come from the page's address).
int RunHeadless(int argc, char** argv, const ProgramHooks& hooks);
int RunWindow(int argc, char** argv, const ProgramHooks& hooks);
int RunWeb(const ProgramHooks& hooks);
// zelmor --share FILE [--page ADDRESS]: prints the link of a recording (or of a link's recording); 2 when
// the recording cannot be read (replay_link.h makes the links).
int RunShare(int argc, char** argv);

// Called first by main: where the host does not connect the program's standard output and error to the
// console it was started from by itself (a window program on Windows), connects them, so that --help and
// the error messages are seen there; with the streams sent to a file or a pipe nothing changes.
void ConnectStandardStreams();

// Whether this is the Windows program (host_streams_windows.cpp): its player reads other folders, types
// other quotes, and reads MANUAL.txt where others read the man page.
bool HostIsWindows();

// Where a start-up error goes: standard error, and on Windows a message box when standard error reaches
// no console, file or pipe (a window started from Explorer or a shortcut would otherwise end silently).
// `line` is the whole line, "zelmor: ...".
void ReportStartupError(const std::string& line);

// `text` for this system: a line that begins "posix|" is kept only on POSIX systems, one that begins
// "windows|" only on Windows, each without its mark; every other line on both.
std::string PerSystemText(std::string_view text, bool windows);

// The text for --help, covering both backends; with `dataFile` (the game's file) it ends with the data
// folder a window started from the current folder would use.
std::string UsageText(std::string_view dataFile = {});

}  // namespace zelmor

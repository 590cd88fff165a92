// Ending the program from anywhere. Halt and the other endings unwind to main (or to a test) by throwing
// ProgramEnd; game code never catches it.
#pragma once

#include <string>
#include <string_view>

namespace zelmor {

enum class EndReason {
  Halt,           // the program ended itself (Halt, Ctrl-Break, a run-time error)
  KeysExhausted,  // headless: the key script is used up and the program waits for more
  TimeLimit,      // headless: the clock reached --until
  WindowClosed,   // window: the player closed the window
  ReplayMismatch, // a replay: the program no longer does what the recording says
};

struct ProgramEnd {
  ProgramEnd() = default;
  ProgramEnd(EndReason why, int code) : reason(why), exitCode(code) {}

  EndReason reason = EndReason::Halt;
  int exitCode = 0;
  int runError = 0;      // the run-time error that ended the program (0: none)
  std::string fileName;  // the file it concerned, as the program named it (empty: none)
};

// Ends the program with `code` as its exit code.
[[noreturn]] void Halt(int code);

// Ends the run for a reason of the backend's (headless limits, window closed).
[[noreturn]] void EndRun(EndReason reason, int exitCode = 0);

// The run-time error ending: reports the error number, what it means and the file concerned on standard
// error and on the text screen, then ends with the number as exit code.
[[noreturn]] void RunError(int code, std::string_view fileName = {});

// What a run-time error number means ("File not found" for 2, ...).
std::string_view RunErrorMeaning(int code);

// The Ctrl-Break ending, if a Ctrl-Break is pending: empties the keyboard buffer, writes "^C" and a line
// break, ends with exit code 255. Called by ReadKey and by console output.
void CheckBreak();

}  // namespace zelmor

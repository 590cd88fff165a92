// A recorded game: everything from outside that steered one run of the program, so that the same
// program given the same recording plays the same game, whatever the real timing was. The file is text,
// one item a line, in the order things happened (docs/replay.md describes it):
//
//   zelmor-replay 1              the format and its version
//   seed N fixed|clock           the random generator's state at start; "clock": each Randomize seeds it
//                                from the clock
//   randomize N                  the seed a Randomize took from the clock
//   file NAME missing|error N|bytes HEX
//                                a file the run used, as it was when the run first used it: not there, one
//                                that could not be opened (the error number), or its bytes in hexadecimal
//   timer COUNT TICKS            one reading of the interval timer (latched count, BIOS tick count)
//   key POLLS CODE SCAN MICROS   a keystroke that entered the buffer after POLLS keyboard polls
//   break POLLS CHECKS MICROS    Ctrl-Break, after POLLS polls and CHECKS Ctrl-Break tests of console output
//   end REASON EXIT POLLS WAITS  how the run ended, after how many whole polls and waits
//
// A keyboard poll is a call of KeyPressed or ReadKey; a wait is a Delay (of more than 0 ms) or a paced
// frame (WaitRetrace). MICROS is the clock when it happened, used only to pace a replay; the poll counts
// alone decide what the program sees. A run stopped from outside (its keys used up, a time limit, the
// window closed) stopped inside the poll or wait after those it made whole, and its replay stops as that
// one begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/dos/file_tap.h"
#include "platform/dos/program_end.h"

namespace zelmor {

constexpr int kReplayVersion = 1;

struct ReplayInput {
  int64_t polls = 0;   // keyboard polls made before it became visible to the program
  int64_t checks = 0;  // break only: Ctrl-Break tests by console output made before it
  int64_t micros = 0;  // the clock when it came
  Keystroke key;       // key only
  bool isBreak = false;
};

// A file as the recorded run first found it. A replay keeps it in memory and never uses the file of that
// name on the disk.
struct ReplayFile : MemoryFile {
  std::string name;
};
// The bytes of a file a recording keeps; a longer file is kept up to here.
constexpr std::size_t kReplayFileBytes = 1 << 20;

struct Replay {
  uint32_t seed = 0;
  bool seedFixed = true;
  std::vector<ReplayFile> files;
  std::vector<uint32_t> randomizeSeeds;
  std::vector<PitReading> timerReadings;
  std::vector<ReplayInput> inputs;
  EndReason endReason = EndReason::Halt;
  int exitCode = 0;
  int64_t endPolls = 0;  // polls made whole before the end
  int64_t endWaits = 0;  // waits made whole before the end
};

// Reads a recording. On a mistake returns nothing and sets `error` to "line N: what is wrong".
std::optional<Replay> ParseReplay(std::string_view text, std::string& error);
// The same from its lines one at a time, so that a long recording need not be held whole: `nextLine` sets
// each line in turn (without its line feed; after a last line feed, one empty line) and is false at the
// end. `inputs` and `readings` (from CountReplayLine over the same lines) reserve room for what it holds.
std::optional<Replay> ParseReplayLines(const std::function<bool(std::string_view&)>& nextLine, std::size_t inputs,
                                       std::size_t readings, std::string& error);
void CountReplayLine(std::string_view line, std::size_t& inputs, std::size_t& readings);

// The lines of a recording, each ending in a line feed. They are formatted without allocating, so a
// recording can be written while the game plays.
struct ReplayLine {
  char text[96] = {};
};
std::string ReplayHeaderLines(uint32_t seed, bool seedFixed);
std::string ReplayFileLine(const ReplayFile& file);
ReplayLine ReplayRandomizeLine(uint32_t seed);
ReplayLine ReplayTimerLine(PitReading reading);
ReplayLine ReplayInputLine(const ReplayInput& input);
ReplayLine ReplayEndLine(EndReason reason, int exitCode, int64_t polls, int64_t waits);
// The whole file of a replay: header, files, Randomize seeds, timer readings, inputs, end.
std::string ReplayText(const Replay& replay);

}  // namespace zelmor

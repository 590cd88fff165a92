// What a headless run leaves behind for tests, bots and bug reports (--dump DIR).
#pragma once

#include <string>

#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor {

// speaker.wav holds the last `wavSeconds` of the run (all of it when the run is shorter, or for 0).
constexpr int64_t kDefaultWavSeconds = 60;

// Where speaker.wav starts on the clock for a run that ended at `clockMicros`.
int64_t WavStartMicros(int64_t clockMicros, int64_t wavSeconds);

// Writes state.json, framebuffer.bin, textbuffer.bin, screen.png, speaker.tsv (every speaker change of the
// run) and speaker.wav into `dir` (which must exist). On failure returns false and names the file in `error`.
bool WriteDumps(const std::string& dir, const ProgramEnd& end, int64_t clockMicros, const Machine& machine,
                const ProgramHooks& hooks, int64_t wavSeconds, std::string& error);

}  // namespace zelmor

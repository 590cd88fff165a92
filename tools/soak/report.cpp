/*
 * Keeps the soak's running counts and turns them into output: faults and dump errors go to stderr,
 * coverage lines and the closing summary to stdout. Fault and Cover also write to gRun, which
 * soak.cpp replaces before each program run, while gFigures adds up over the whole soak.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/dos/program_end.h"
#include "platform/headless/dumps.h"
#include "platform/host/program.h"
#include "platform/pc/backend.h"
#include "platform/pc/machine.h"
#include "run_state.h"
#include "shell/game_state.h"
#include "shell/game_state_json.h"
#include "timer/interval_timer.h"

namespace zelmor::soak {

Figures gFigures;
// Must be an absolute path: the runs play in a scratch folder that is removed at the end, and a
// relative one would be lost with it.
std::string gDumpDir;

void Fault(const char* what, const std::string& detail) {
  ++gFigures.faults;
  std::fprintf(stderr, "FAULT in run %d at clock %lld ms (level %d, lives %d): %s%s%s\n", gRun.index,
               static_cast<long long>(TheBackend().NowMicros() / 1000), Game.level, Game.lives, what,
               detail.empty() ? "" : ": ", detail.c_str());
  // The flag is still false only at a run's first fault, so later faults are counted and printed
  // but not dumped.
  if (!gRun.faulted && !gDumpDir.empty()) {
    ProgramHooks hooks;
    hooks.gameJson = GameStateJson;
    hooks.timerJson = TimerStateJson;
    std::string error;
    std::filesystem::create_directories(gDumpDir);
    // The end reason passed here is fixed; it does not tell how the run ended.
    if (!WriteDumps(gDumpDir, ProgramEnd{EndReason::TimeLimit, 0}, TheBackend().NowMicros(), TheMachine(), hooks, 60,
                    error)) {
      std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    }
  }
  // Set only after the test above has read it; RunOne later keeps the recording of a run so
  // marked.
  gRun.faulted = true;
}

void Cover(const std::string& what) {
  // The search keeps each entry once, in order of first appearance.
  if (std::find(gRun.covered.begin(), gRun.covered.end(), what) == gRun.covered.end()) gRun.covered.push_back(what);
}

void PrintCovered(const std::string& name, int64_t virtualSeconds) {
  std::string shown;
  // Each entry brings its own leading space, so an empty list prints nothing after the colon.
  for (const std::string& what : gRun.covered) shown += " " + what;
  std::printf("%s (%lld virtual s):%s\n", name.c_str(), static_cast<long long>(virtualSeconds), shown.c_str());
}

void PrintFigures(double seconds) {
  const Figures& f = gFigures;
  std::printf("zelmor_soak: %lld program runs, %lld games, %lld ticks, %lld captures, %lld life losses, %lld levels "
              "completed, %lld faults\n",
              static_cast<long long>(f.runs), static_cast<long long>(f.games), static_cast<long long>(f.ticks),
              static_cast<long long>(f.captures), static_cast<long long>(f.lifeLosses),
              static_cast<long long>(f.levels), static_cast<long long>(f.faults));
  std::printf("  the field checked after %lld captures and life losses, not after %lld (on a field that already "
              "showed a fault)\n",
              static_cast<long long>(f.fieldChecks), static_cast<long long>(f.fieldChecksSkipped));
  std::printf("  %lld captures took the field from below 90 %% to 100 %% or more, each claiming one region of "
              "its cut\n",
              static_cast<long long>(f.bigCaptures));
  // Virtual micros become minutes: 1,200,000,000 / 60e6 prints as 20, beside the real seconds
  // taken.
  std::printf("  endings: %lld farewell, %lld title Escape, %lld Ctrl-Break, %lld stopped at the time limit; "
              "%.0f virtual minutes in %.1f s\n",
              static_cast<long long>(f.farewells), static_cast<long long>(f.titleEscapes),
              static_cast<long long>(f.breaks), static_cast<long long>(f.cappedRuns),
              static_cast<double>(f.virtualMicros) / 60e6, seconds);
  // A maximum over the runs, not a sum.
  std::printf("  the furthest run reached level %lld\n", static_cast<long long>(f.bestLevel));
}

}  // namespace zelmor::soak

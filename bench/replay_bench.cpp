// How fast a recorded game replays headless: virtual seconds of play per second of real time, for each
// regression game (tests/replay/games), from reading the recording to the game's end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/pc/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/input_journal.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "shell/game_state.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

namespace {

using namespace zelmor;

void ReplayGame(benchmark::State& state, const char* name) {
  namespace fs = std::filesystem;
  const fs::path game = fs::path(ZELMOR_SOURCE_DIR) / "tests/replay/games" / (std::string(name) + ".replay");
  Replay replay;
  std::string error;
  if (!LoadReplayFile(game.string(), replay, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The game keeps its high-score file in the current folder: a scratch one, empty before every replay.
  char pattern[] = "/tmp/zelmor-replay-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path home = fs::current_path();
  fs::current_path(pattern);
  ProgramHooks hooks;
  hooks.program = RunZelmor;
  double virtualSeconds = 0;
  for (auto _ : state) {
    fs::remove("zelmrec.dta");
    ResetMachine();
    ResetGameState();
    Timer = TimerState{};
    StartReplay(replay);
    HeadlessBackend backend(KeyScript{}, HeadlessLimits{-1, -1});
    InstallBackend(&backend);
    const ProgramEnd end = RunProgram(hooks);
    InstallBackend(nullptr);
    if (!FinishJournal(end, error)) state.SkipWithError(error.c_str());
    virtualSeconds += static_cast<double>(backend.NowMicros()) / 1e6;
  }
  fs::current_path(home);
  fs::remove_all(pattern);
  state.counters["virtual_s_per_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
  state.counters["virtual_s"] = virtualSeconds / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(ReplayGame, window_game, "window-game")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReplayGame, random_levels, "random-levels")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReplayGame, random_cuts, "random-cuts")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

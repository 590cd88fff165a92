// zelmor_soak: plays many random games headless and checks the game's invariants after every capture,
// every life loss and every completed level. Built with the sanitizers (ZELMOR_SANITIZE) it also catches
// any memory fault or undefined behaviour on the way.
//
// It runs the whole program, as zelmor --headless does, on a backend of its own: a virtual clock and a
// random player who presses keys at random times (random_player.cpp). The game's own code is not touched:
// the link wraps the few game procedures the checks hang on (wrapped_procedures.cpp), the checks are in
// invariants.cpp, and report.cpp counts, reports the faults and prints the figures. This file runs the
// program runs and reads the options.
//
// Each program run is recorded (docs/replay.md); the recording of a run with a fault is kept, so that
//   zelmor_soak --replay FILE     checks it again, and   zelmor --headless --replay FILE   plays it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/program_end.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/input_journal.h"
#include "platform/host/program.h"
#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "random_player.h"
#include "screen_bot.h"
#include "report.h"
#include "run_state.h"
#include "shell/game_state.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

namespace zelmor::soak {

RunState gRun;

namespace {

struct Options {
  int runs = 20;
  uint64_t seed = 1;
  int64_t minutes = 20;  // virtual minutes a run may take at most
  std::string keepDir = ".";  // where the recordings of runs with a fault go
  std::string replay;         // --replay FILE: check a recorded run instead
  bool quiet = false;
  bool cover = false;  // --cover: what each run shows, and its recording kept as cover-N.replay
  bool bot = false;    // --bot: the screen player plays, at speeds 5, 10, 20 and 30 in turn
  int expectLevel = 0; // --expect-level N: fail unless some run reached level N
};

ProgramHooks GameHooks() {
  ProgramHooks hooks;
  hooks.program = RunZelmor;
  return hooks;
}

void FreshProgram() {
  ResetMachine();
  ResetJournal();
  ResetGameState();
  Timer = TimerState{};
  gRun = RunState{};
}

void JudgeEnd(const ProgramEnd& end) {
  if (end.reason == EndReason::TimeLimit) {
    ++gFigures.cappedRuns;
  } else if (end.reason == EndReason::Halt && end.exitCode == 0) {
    gRun.inFarewell ? ++gFigures.farewells : ++gFigures.titleEscapes;
    if (gRun.inFarewell && gRun.inEndMenu) Cover("menu-N");
  } else if (end.reason == EndReason::Halt && end.exitCode == 255 && gRun.breakSent) {
    ++gFigures.breaks;
  } else if (end.reason == EndReason::KeysExhausted && !gRun.faulted) {
    // A replay checked again: it ends where the recorded run ended.
  } else {
    Fault("the program ended in a way it may not",
          std::string("end ") + std::to_string(static_cast<int>(end.reason)) + ", exit code " +
              std::to_string(end.exitCode));
  }
}

bool RunOne(const Options& options, int index, std::mt19937_64& seeds) {
  FreshProgram();
  gRun.index = index;
  const uint64_t playerSeed = seeds();
  const auto gameSeed = static_cast<uint32_t>(seeds());
  StartPlayer(playerSeed);
  SetRandomSeed(gameSeed, true);
  bot::ScreenBot screenBot;
  if (options.bot) {
    static constexpr int kSpeeds[] = {5, 10, 20, 30};
    bot::BotSettings settings;
    settings.speed = kSpeeds[(index - 1) % 4];
    screenBot.Start(settings);
  }
  const std::filesystem::path recording = "soak-run.replay";
  std::string error;
  if (!StartRecording(recording.string(), error)) {
    std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    return false;
  }
  SoakBackend randomBackend(options.minutes * 60 * 1000000);
  bot::BotBackend botBackend(screenBot, options.minutes * 60 * 1000000);
  Backend& backend = options.bot ? static_cast<Backend&>(botBackend) : randomBackend;
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(GameHooks());
  gFigures.virtualMicros += backend.NowMicros();
  InstallBackend(nullptr);
  gFigures.bestLevel = std::max<int64_t>(gFigures.bestLevel, gRun.level);
  JudgeEnd(end);
  if (!FinishJournal(end, error)) std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
  ++gFigures.runs;
  if (options.cover) {
    PrintCovered("run " + std::to_string(index), backend.NowMicros() / 1000000);
    std::filesystem::copy_file(recording, std::filesystem::path(options.keepDir) / ("cover-" + std::to_string(index) + ".replay"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  if (gRun.faulted) {
    const std::filesystem::path kept =
        std::filesystem::path(options.keepDir) / ("soak-fault-" + std::to_string(index) + ".replay");
    std::filesystem::copy_file(recording, kept, std::filesystem::copy_options::overwrite_existing);
    std::fprintf(stderr, "  the run is kept in %s (game seed %u): zelmor_soak --replay %s\n", kept.string().c_str(),
                 gameSeed, kept.string().c_str());
  }
  return true;
}

// Checks a recorded run again (a kept fault, or any recording).
bool CheckReplay(const std::string& path, bool cover) {
  FreshProgram();
  Replay replay;
  std::string error;
  if (!LoadReplayFile(path, replay, error)) {
    std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    return false;
  }
  StartReplay(std::move(replay));
  HeadlessBackend backend(KeyScript{}, HeadlessLimits{-1, -1});
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(GameHooks());
  gFigures.virtualMicros += backend.NowMicros();
  InstallBackend(nullptr);
  if (end.reason == EndReason::ReplayMismatch) {
    std::fprintf(stderr, "zelmor_soak: the replay no longer matches the program: %s\n", ReplayMismatchMessage());
    return false;
  }
  gRun.breakSent = true;  // a recorded Ctrl-Break is the player's
  gFigures.bestLevel = std::max<int64_t>(gFigures.bestLevel, gRun.level);
  JudgeEnd(end);
  ++gFigures.runs;
  if (!FinishJournal(end, error)) {
    std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    return false;
  }
  if (cover) {
    PrintCovered(path, backend.NowMicros() / 1000000);
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    const auto number = [&](int64_t low, int64_t high, int64_t& out) {
      char* end = nullptr;
      if (value == nullptr) return false;
      const long long v = std::strtoll(value, &end, 10);
      if (*value == '\0' || *end != '\0' || v < low || v > high) return false;
      out = v;
      ++i;
      return true;
    };
    int64_t v = 0;
    if (arg == "--runs" && number(1, 100000000, v)) {
      options.runs = static_cast<int>(v);
    } else if (arg == "--seed" && number(0, INT64_MAX, v)) {
      options.seed = static_cast<uint64_t>(v);
    } else if (arg == "--minutes" && number(1, 100000, v)) {
      options.minutes = v;
    } else if (arg == "--keep" && value != nullptr) {
      options.keepDir = value;
      ++i;
    } else if (arg == "--replay" && value != nullptr) {
      options.replay = value;
      ++i;
    } else if (arg == "--dump" && value != nullptr) {
      gDumpDir = std::filesystem::absolute(value).string();
      ++i;
    } else if (arg == "--bot") {
      options.bot = true;
    } else if (arg == "--expect-level" && number(1, 10, v)) {
      options.expectLevel = static_cast<int>(v);
    } else if (arg == "--cover") {
      options.cover = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      std::fprintf(stderr,
                   "usage: zelmor_soak [--runs N] [--seed S] [--minutes M] [--keep DIR] [--cover] [--quiet]\n"
                   "                   [--bot [--expect-level L]]\n"
                   "       zelmor_soak --replay FILE [--dump DIR] [--cover]\n"
                   "Plays N random program runs (default 20) headless, each at most M virtual minutes (default 20),\n"
                   "and checks the game after every capture and life loss. The runs play in a scratch folder\n"
                   "(their high-score file lasts from run to run); recordings of runs with a fault are kept in DIR\n"
                   "(default: the current directory). --replay checks a kept run again; --dump writes the headless\n"
                   "dumps of the moment of its first fault. --cover lists what each run showed (the kinds of capture,\n"
                   "life loss and menu answer, the high-score file saved) and keeps every recording in DIR; with\n"
                   "--replay, what the recorded run showed. --bot: the screen player (tools/bot) plays each run instead,\n"
                   "one whole game at speed 5, 10, 20 or 30 in turn; with --expect-level the soak fails unless a run\n"
                   "reached level L. Exit status 1 when a fault was found.\n");
      return false;
    }
  }
  return true;
}

// A new, empty folder of the soak's own under the system's temporary folder, that only its owner may
// enter; empty where none could be made.
std::filesystem::path ScratchFolder() {
  namespace fs = std::filesystem;
  std::error_code failure;
  const fs::path temp = fs::temp_directory_path(failure);
  std::random_device entropy;
  for (int attempt = 0; !failure && attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "zelmor-soak-%08x", static_cast<unsigned>(entropy()));
    if (fs::create_directory(temp / name, failure)) {
      fs::permissions(temp / name, fs::perms::owner_all, failure);
      return temp / name;
    }
  }
  return {};
}

}  // namespace

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  namespace fs = std::filesystem;
  std::error_code failure;
  options.keepDir = fs::absolute(options.keepDir).string();
  if (!options.replay.empty()) options.replay = fs::absolute(options.replay).string();
  // The runs play in a scratch folder of their own, where their high-score file lives.
  const fs::path scratch = ScratchFolder();
  if (scratch.empty()) {
    std::fprintf(stderr, "zelmor_soak: no scratch folder could be made under %s\n",
                 fs::temp_directory_path(failure).string().c_str());
    return 2;
  }
  const fs::path home = fs::current_path();
  fs::current_path(scratch);
  const auto start = std::chrono::steady_clock::now();
  bool ran = true;
  if (!options.replay.empty()) {
    ran = CheckReplay(options.replay, options.cover);
  } else {
    fs::create_directories(options.keepDir, failure);
    std::mt19937_64 seeds(options.seed);
    for (int i = 1; ran && i <= options.runs; ++i) {
      ran = RunOne(options, i, seeds);
      if (ran && !options.quiet && i % 50 == 0) {
        std::fprintf(stderr, "zelmor_soak: %d runs, %lld captures, %lld faults\n", i,
                     static_cast<long long>(gFigures.captures), static_cast<long long>(gFigures.faults));
      }
    }
  }
  fs::current_path(home);
  fs::remove_all(scratch, failure);
  if (!ran) return 2;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintFigures(seconds);
  if (options.expectLevel > 0 && gFigures.bestLevel < options.expectLevel) {
    std::fprintf(stderr, "zelmor_soak: no run reached level %d (the best reached level %lld)\n", options.expectLevel,
                 static_cast<long long>(gFigures.bestLevel));
    return 1;
  }
  return gFigures.faults == 0 ? 0 : 1;
}

}  // namespace zelmor::soak

int main(int argc, char** argv) { return zelmor::soak::Main(argc, argv); }

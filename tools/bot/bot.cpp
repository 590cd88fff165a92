// zelmor_bot: the screen player (screen_bot.h) plays headless games, one program run each, records every
// game and writes one line of JSON per game: how it ended, and per level the cuts made and lost, the
// virtual time, the lives at its end. Games run in parallel, one worker process per job.
//
//   zelmor_bot --speed 20 --seeds 1-1000 [--jobs N] [--record DIR] [--verify] [--minutes M] [--out FILE]
//
// --verify replays each recording in the same process and compares the end state (the game's state, the
// framebuffer and the text screen) with the one the game left. The figures come from the game procedures
// the link wraps (bot_counts.cpp): the bot itself sees only the screen.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bot_counts.h"
#include "platform/dos/program_end.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/input_journal.h"
#include "platform/host/program.h"
#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "screen_bot.h"
#include "shell/game_state.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

namespace zelmor::bot {
namespace {

struct Options {
  int speed = 20;
  int64_t first = 1, last = 100;
  int jobs = 0;  // 0: every core
  int64_t minutes = 60;
  std::string recordDir;
  std::string out;
  bool verify = false;
};

// Machine, journal, game state, timer and counts are globals that outlive a game, and one worker
// plays many games and replays in the same process. Each run must therefore start here, or it
// would begin with what the last one left.
void FreshProgram() {
  ResetMachine();
  ResetJournal();
  ResetGameState();
  Timer = TimerState{};
  ResetCounts();
}

ProgramHooks Hooks() {
  ProgramHooks hooks;
  hooks.program = RunZelmor;
  return hooks;
}

// One running hash covers the framebuffer, then the text screen. Each byte is mixed in before the
// multiplication, so its position counts as well as its value; the product wraps at 64 bits. The
// game state stays as readable text in front.
std::string EndState() {
  const Machine& m = TheMachine();
  uint64_t h = 1469598103934665603ULL;
  for (const uint8_t b : m.framebuffer) h = (h ^ b) * 1099511628211ULL;
  for (const uint8_t b : m.textBuffer) h = (h ^ b) * 1099511628211ULL;
  return GameStateJson() + " " + std::to_string(h);
}

// Replays `path` and compares its end with `expected`.
bool Replays(const std::string& path, const std::string& expected, std::string& why) {
  // This also wipes the counts and the end state of the game just played, so the caller must have
  // taken both before calling.
  FreshProgram();
  Replay replay;
  if (!LoadReplayFile(path, replay, why)) return false;
  StartReplay(std::move(replay));
  HeadlessBackend backend(KeyScript{}, HeadlessLimits{-1, -1});
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(Hooks());
  // The backend lives on this function's stack, so it is uninstalled before any of the returns
  // below can destroy it.
  InstallBackend(nullptr);
  if (end.reason == EndReason::ReplayMismatch) {
    why = ReplayMismatchMessage();
    return false;
  }
  if (!FinishJournal(end, why)) return false;
  if (EndState() != expected) {
    why = "the replay ends in another state";
    return false;
  }
  return true;
}

// Plays one seed from reset to finished JSON line. The recording is closed before the optional
// replay reads it back, and a recording that fails to close is only reported: the game still gets
// its line.
std::string PlayOne(const Options& options, int64_t seed) {
  FreshProgram();
  ScreenBot bot;
  BotSettings settings;
  settings.speed = options.speed;
  bot.Start(settings);
  SetRandomSeed(static_cast<uint32_t>(seed), true);
  // Without --record the name is relative, so the file lands in the worker's scratch folder, is
  // used again for the next seed and is deleted with the folder.
  const std::string recording =
      options.recordDir.empty()
          ? std::string("bot-game.replay")
          : (std::filesystem::path(options.recordDir) /
             ("bot-" + std::to_string(options.speed) + "-" + std::to_string(seed) + ".replay"))
                .string();
  std::string error;
  if (!StartRecording(recording, error)) {
    std::fprintf(stderr, "zelmor_bot: %s\n", error.c_str());
    std::exit(2);
  }
  // Virtual minutes become microseconds in 64 bits: the default 60 gives 3,600,000,000, too much
  // for a 32-bit int.
  BotBackend backend(bot, options.minutes * 60 * 1000000);
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(Hooks());
  const int64_t micros = backend.NowMicros();
  InstallBackend(nullptr);
  FinishCounts(micros);
  if (!FinishJournal(end, error)) std::fprintf(stderr, "zelmor_bot: %s\n", error.c_str());
  const std::string expected = EndState();
  // Built before the replay, whose reset clears the counts.
  std::string line = CountsJson(seed, options.speed, EndName(end.reason), end.exitCode, micros);
  if (options.verify) {
    std::string why;
    const bool same = Replays(recording, expected, why);
    // Relies on CountsJson ending in the brace with nothing after it: {"seed":7} would become
    // {"seed":7,"replays":true}.
    line.pop_back();  // the closing brace
    line += std::string(",\"replays\":") + (same ? "true" : "false");
    if (!same) line += ",\"replay_error\":\"" + why + "\"";
    line += "}";
  }
  return line;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null for the last argument, so an option that lacks its value matches no branch above the
    // final one and gets the usage text.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--speed" && value) {
      options.speed = std::atoi(value);
      ++i;
    } else if (arg == "--seeds" && value) {
      // atoll stops at the dash, so "5-9" gives 5 and 9, while a plain "7" plays seed 7 alone.
      const char* dash = std::strchr(value, '-');
      options.first = std::atoll(value);
      options.last = dash ? std::atoll(dash + 1) : options.first;
      ++i;
    } else if (arg == "--jobs" && value) {
      options.jobs = std::atoi(value);
      ++i;
    } else if (arg == "--minutes" && value) {
      options.minutes = std::atoll(value);
      ++i;
    } else if (arg == "--record" && value) {
      // Made absolute now because the workers change their current directory before they record.
      options.recordDir = std::filesystem::absolute(value).string();
      ++i;
    } else if (arg == "--out" && value) {
      options.out = std::filesystem::absolute(value).string();
      ++i;
    } else if (arg == "--verify") {
      options.verify = true;
    } else {
      std::fprintf(stderr,
                   "usage: zelmor_bot [--speed N] [--seeds A-B] [--jobs J] [--minutes M] [--record DIR] [--verify]\n"
                   "                  [--out FILE]\n"
                   "Plays one game for each seed from A to B (default 1-100) at speed N (3 to 30, default 20), each\n"
                   "at most M virtual minutes (default 60), J at a time (default: one per core), and writes one line\n"
                   "of JSON per game to FILE (default: standard output). --record keeps every game's recording in\n"
                   "DIR (bot-SPEED-SEED.replay); --verify replays each and says whether it ends in the same state.\n");
      return false;
    }
  }
  return options.speed >= 3 && options.speed <= 30 && options.first <= options.last && options.minutes > 0;
}

}  // namespace

// The parent forks the workers, gathers their lines through one shared pipe, then reaps them and
// prints in seed order. It returns 2 when options, pipe or output file fail, and 1 when a worker
// did.
int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  namespace fs = std::filesystem;
  if (!options.recordDir.empty()) fs::create_directories(options.recordDir);
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // No more workers than seeds: 1-3 on eight cores starts three.
  jobs = static_cast<int>(std::min<int64_t>(jobs, options.last - options.first + 1));
  int pipes[2];
  if (pipe(pipes) != 0) return 2;
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipes[0]);
      // Each worker plays in a folder of its own, where its high-score file lives.
      std::random_device entropy;
      const fs::path scratch =
          fs::temp_directory_path() / ("zelmor-bot-" + std::to_string(getpid()) + "-" + std::to_string(entropy()));
      fs::create_directories(scratch);
      fs::current_path(scratch);
      // Workers share out the seeds by stride, without talking to each other: with first 1 and
      // four jobs, worker 1 plays 2, 6, 10 and so on.
      for (int64_t seed = options.first + w; seed <= options.last; seed += jobs) {
        const std::string line = PlayOne(options, seed) + "\n";
        // Line and newline go in a single write, because all workers share the pipe and separate
        // writes could be interleaved.
        if (write(pipes[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
      }
      std::error_code failure;
      // Steps out of the scratch folder before removing it.
      fs::current_path(fs::temp_directory_path());
      fs::remove_all(scratch, failure);
      // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise run or be flushed once per worker.
      _exit(0);
    }
    workers.push_back(pid);
  }
  // The read below reports the end only when every write end is closed, the parent's own included;
  // left open, the loop would wait forever.
  close(pipes[1]);
  std::vector<std::pair<int64_t, std::string>> lines;
  // A read can end in the middle of a line; the rest waits here for the next one.
  std::string pending;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(pipes[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at; (at = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, at);
      pending.erase(0, at + 1);
      // The 7 below is the length of this key with its quotes and colon, so atoll starts at the
      // number.
      const std::size_t seedAt = line.find("\"seed\":");
      lines.push_back({std::atoll(line.c_str() + seedAt + 7), line});
    }
  }
  int failed = 0;
  // Reaped only after the pipe is drained, since a worker blocked on a full pipe could not exit.
  for (const pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  // Lines arrive as games finish; the numeric key puts seed 2 before seed 10.
  std::sort(lines.begin(), lines.end());
  FILE* out = options.out.empty() ? stdout : std::fopen(options.out.c_str(), "w");
  if (out == nullptr) return 2;
  for (const auto& [seed, line] : lines) std::fprintf(out, "%s\n", line.c_str());
  if (out != stdout) std::fclose(out);
  return failed == 0 ? 0 : 1;
}

}  // namespace zelmor::bot

int main(int argc, char** argv) { return zelmor::bot::Main(argc, argv); }

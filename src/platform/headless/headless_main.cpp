// zelmor --headless: the command line of a headless run, the run itself and its dumps.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/headless/dumps.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/host/input_journal.h"
#include "platform/pc/machine.h"
#include "platform/host/player_folders.h"
#include "platform/host/program.h"
#include "platform/host/replay_link.h"
#include "platform/host/utf8_path.h"
#include "platform/host/whole_file.h"

namespace zelmor {

namespace {

constexpr int kUsageError = 2;  // a bad command line or key script: nothing has run
constexpr int kDumpError = 3;   // the run ended but its dumps (or its recording) could not be written
constexpr int kReplayMismatch = 4;  // the replay no longer matches the program

// Filled by ParseOptions, read by RunHeadless. The defaults here describe a run with no options:
// no keys, seed 1 and the default limits.
struct HeadlessOptions {
  std::string script;
  bool haveScript = false;
  uint32_t seed = 1;
  HeadlessLimits limits;
  std::string dumpDir;
  int64_t wavSeconds = kDefaultWavSeconds;
  bool verbose = false;
  std::string recordFile;  // --record
  std::string replayFile;  // --replay
  std::string dataDir;     // --data-dir: the folder of the game's file (default: the current folder)
  // Tell a value given on the command line from the same value left as default. "--seed 1" leaves
  // seed as it was, yet must still be refused next to --replay.
  bool seedGiven = false, lingerGiven = false;
};

// Reads plain decimal digits only: null, empty text, a sign, a blank or a value above `limit`
// gives nullopt. The limit is tested after every digit, so `value` stays small enough for the next
// multiplication. With limit 4294967295, the text "4294967296" reaches 429496729, then goes over
// on its last digit and is refused.
std::optional<uint64_t> ParseWhole(const char* text, uint64_t limit) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

// Returns false so that a caller can report and fail in one statement, as in `return
// Complain(...)`.
bool Complain(const std::string& message) {
  std::fprintf(stderr, "zelmor: %s\n(zelmor --help lists the options)\n", message.c_str());
  return false;
}

// A key script longer than this is not typed by anyone.
constexpr std::size_t kMaxScriptBytes = 16 << 20;

// Complain runs only when the read fails, and its false then becomes the result.
bool ReadScriptFile(const std::string& name, std::string& script) {
  std::string error;
  return ReadWholeFile(name, kMaxScriptBytes, "the key script file", script, error) || Complain(error);
}

// Goes through the arguments once, left to right, and stops at the first bad one after printing
// why. A repeated option overwrites the earlier value, except for the key script, which may be
// given once. Rules between options are checked after the loop, so their order on the command line
// does not matter.
bool ParseOptions(int argc, char** argv, HeadlessOptions& options) {
  // Milliseconds up to a million hours, which keeps the clock in microseconds far from overflow.
  constexpr uint64_t kMaxMs = 3'600'000'000'000ull;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Only a look ahead: the next argument is used up when needValue steps `i` over it. Options
    // without a value leave it to be read as an option of its own.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    const auto needValue = [&]() {
      if (value == nullptr) return Complain(option + " needs a value");
      ++i;
      return true;
    };
    if (option == "--headless") continue;
    if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--keys" || option == "--keys-file") {
      // haveScript is tested rather than the text, because `--keys ""` is a script too, an empty
      // one.
      if (options.haveScript) return Complain("give one key script: --keys or --keys-file, once");
      if (!needValue()) return false;
      options.haveScript = true;
      if (option == "--keys") {
        options.script = value;
      } else if (!ReadScriptFile(value, options.script)) {
        return false;
      }
    } else if (option == "--seed") {
      if (!needValue()) return false;
      const auto seed = ParseWhole(value, 0xFFFFFFFFu);
      if (!seed) {
        return Complain("--seed needs a whole number from 0 to 4294967295, not \"" + std::string(value) + "\"");
      }
      options.seed = static_cast<uint32_t>(*seed);
      options.seedGiven = true;
    } else if (option == "--linger" || option == "--until") {
      if (!needValue()) return false;
      const auto ms = ParseWhole(value, kMaxMs);
      if (!ms) return Complain(option + " needs milliseconds (a whole number), not \"" + std::string(value) + "\"");
      (option == "--linger" ? options.limits.lingerMicros : options.limits.untilMicros) =
          static_cast<int64_t>(*ms) * 1000;
      if (option == "--linger") options.lingerGiven = true;
    } else if (option == "--wav-seconds") {
      // The limit is the same million hours as for milliseconds, here 3600000000 seconds. 0 passes
      // and asks for the whole run.
      if (!needValue()) return false;
      const auto seconds = ParseWhole(value, kMaxMs / 1000);
      if (!seconds)
        return Complain("--wav-seconds needs whole seconds (0: the whole run), not \"" + std::string(value) + "\"");
      options.wavSeconds = static_cast<int64_t>(*seconds);
    } else if (option == "--dump") {
      if (!needValue()) return false;
      options.dumpDir = value;
      // needValue refuses only a missing argument, so an empty one has to be caught here.
      if (options.dumpDir.empty()) return Complain("--dump needs a directory");
    } else if (option == "--data-dir") {
      if (!needValue()) return false;
      options.dataDir = value;
      if (options.dataDir.empty()) return Complain("--data-dir needs a folder");
    } else if (option == "--record" || option == "--replay") {
      if (!needValue()) return false;
      (option == "--record" ? options.recordFile : options.replayFile) = value;
      if (*value == '\0') return Complain(option + " needs a file");
    } else {
      return Complain("unknown option for a headless run: " + option);
    }
  }
  if (!options.replayFile.empty()) {
    // --until is not in this list: it still limits a replay.
    if (options.haveScript || options.seedGiven || options.lingerGiven) {
      return Complain("--replay brings its own keys and seed: it takes no --keys, --keys-file, --seed or --linger");
    }
    if (!options.recordFile.empty()) return Complain("give --record or --replay, not both");
  }
  return true;
}

// The files a replay kept in memory, as it left them, into DIR/files/ (a file it found missing and never
// wrote stays out).
bool WriteReplayedFiles(const std::string& dir, const std::deque<ReplayFile>& files, std::string& error) {
  for (const ReplayFile& file : files) {
    // Only files that hold bytes are written. The folder is made inside the loop, so a replay
    // without such files leaves no files/ behind.
    if (file.state != ReplayFile::State::Bytes) continue;
    const std::filesystem::path folder = std::filesystem::path(dir) / "files";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // Only the last part of the name is kept, so the copy lands directly in files/ whatever folder
    // the name carries.
    const std::filesystem::path path = folder / std::filesystem::path(file.name).filename();
    std::ofstream out(path, std::ios::binary);
    out << file.bytes;
    // Closing before the test matters: buffered bytes may reach the disk only now, and a full disk
    // would otherwise go unnoticed. A folder that could not be made shows up here as well, since
    // the stream then failed to open.
    out.close();
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace

// Everything that can be refused (options, script, dump folder, replay, recording, data folder) is
// settled before RunProgram, so kUsageError means the program did not start. After the run each
// failure is printed and sets the exit status, but the remaining dumps are still tried.
int RunHeadless(int argc, char** argv, const ProgramHooks& hooks) {
  HeadlessOptions options;
  if (!ParseOptions(argc, argv, options)) return kUsageError;

  std::string error;
  // Without --keys or --keys-file the text is empty, which parses to a script with no arrivals.
  std::optional<KeyScript> script = ParseKeyScript(options.script, error);
  if (!script) {
    Complain("bad key script: " + error);
    return kUsageError;
  }
  // Swapping with an empty string gives the memory back, which clear() need not do. It has to
  // follow the parse, which reads this text through a view.
  std::string().swap(options.script);  // the text is no longer needed
  if (!options.dumpDir.empty()) {
    std::error_code failure;
    // Named from where the run was started, whatever the data folder.
    options.dumpDir = NameOf(std::filesystem::absolute(PathOf(options.dumpDir), failure));
    std::filesystem::create_directories(PathOf(options.dumpDir), failure);
    if (!std::filesystem::is_directory(PathOf(options.dumpDir), failure)) {
      Complain("cannot make the dump directory " + options.dumpDir);
      return kUsageError;
    }
  }

  Replay replay;
  if (!options.replayFile.empty() && !LoadReplay(options.replayFile, replay, error)) {
    Complain(error);
    return kUsageError;
  }

  ResetMachine();
  ResetJournal();
  SetRandomSeed(options.seed, true);
  // A replay leaves the key script empty, so the backend counts it as used up from time 0. With
  // the default linger of 1000000 microseconds the run would be cut off after one virtual second;
  // a negative linger turns that limit off.
  if (!options.replayFile.empty()) {
    StartReplay(std::move(replay));
    options.limits.lingerMicros = -1;  // the replay says when it is over
  }
  if (!options.recordFile.empty() && !StartRecording(options.recordFile, error)) {
    Complain(error);
    return kUsageError;
  }
  // Entered only after the dump, replay and recording names have been dealt with.
  if (!EnterDataFolder(ChooseDataFolder(options.dataDir, false, hooks.dataFile), error)) {
    Complain(error);
    return kUsageError;
  }
  // The script is moved, so `script` must not be used below. The backend lives on this stack frame
  // and is installed by pointer, so it has to be taken out again before the function returns.
  HeadlessBackend backend(std::move(*script), options.limits);
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(hooks);
  const int64_t clock = backend.NowMicros();

  // The program's own exit code counts only when it halted by itself. A run ended by a limit or by
  // the end of its keys gives 0.
  int status = end.reason == EndReason::Halt ? end.exitCode : 0;
  // A replay's own copies of the files, which FinishJournal lets go of: the dump shows them.
  const std::deque<ReplayFile> replayedFiles = ReplayedFiles();
  if (!FinishJournal(end, error)) {
    std::fprintf(stderr, "zelmor: %s\n", error.c_str());
    // The same call closes a recording or a replay, so the options decide which failure it was. A
    // dump that fails further down replaces this status with kDumpError.
    status = options.replayFile.empty() ? kDumpError : kReplayMismatch;
  }
  if (!options.dumpDir.empty() &&
      !WriteDumps(options.dumpDir, end, clock, TheMachine(), hooks, options.wavSeconds, error)) {
    std::fprintf(stderr, "zelmor: %s\n", error.c_str());
    status = kDumpError;
  }
  if (!options.dumpDir.empty() && !WriteReplayedFiles(options.dumpDir, replayedFiles, error)) {
    std::fprintf(stderr, "zelmor: %s\n", error.c_str());
    status = kDumpError;
  }
  // `backend` is destroyed on return, and the installed pointer must not outlive it.
  InstallBackend(nullptr);
  if (options.verbose) {
    std::fprintf(stderr, "zelmor: end %s, exit code %d, clock %lld ms\n", EndName(end.reason), end.exitCode,
                 static_cast<long long>(clock / 1000));
  }
  return status;
}

}  // namespace zelmor

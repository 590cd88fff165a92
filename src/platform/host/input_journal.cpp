#include "platform/host/input_journal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "platform/dos/file_tap.h"
#include "platform/dos/host_files.h"
#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/input_tap.h"
#include "platform/pc/keyboard.h"
#include "platform/host/utf8_path.h"
#include "platform/host/whole_file.h"

namespace zelmor {

namespace {

// A recording longer than this is not a recording of this game.
constexpr std::size_t kMaxReplayBytes = 256 << 20;

enum class Mode { Off, Recording, Replaying };

struct Journal {
  Mode mode = Mode::Off;
  int64_t polls = 0;   // keyboard polls begun
  int64_t waits = 0;   // waits begun
  int64_t checks = 0;  // Ctrl-Break tests of console output (outside a poll)
  bool inPoll = false, inWait = false;

  // Recording.
  std::FILE* file = nullptr;
  std::string path;
  std::string* memory = nullptr;  // or into memory
  bool writeFailed = false;
  std::vector<std::string> filesRecorded;

  // Replaying.
  Replay replay;
  std::size_t nextInput = 0, nextSeed = 0, nextReading = 0;
  std::deque<ReplayFile> files;  // the replay's copies (a deque: a file in use keeps its place)
  char mismatch[320] = {};
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

// The last recording made in memory, kept past the journal's end for the page to offer.
std::string& MemoryRecording() {
  static std::string text;
  return text;
}

void Write(Journal& j, const char* line) {
  if (j.memory != nullptr) j.memory->append(line);
  if (j.file == nullptr || j.writeFailed || std::fputs(line, j.file) != EOF) return;
  // Said at once, so the player knows while playing; the file goes at the end.
  j.writeFailed = true;
  std::fprintf(stderr, "zelmor: cannot write the recording %s: %s; the game goes on, unrecorded\n", j.path.c_str(),
               std::strerror(errno));
}

// The recording's file, made anew or emptied: only an ordinary file (a FIFO would wait for a reader
// before the game starts, a device takes no recording to keep). nullptr with the reason in `why`.
std::FILE* OpenRecording(const std::string& path, std::string& why) {
#ifdef _WIN32
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) why = std::strerror(errno);
  return file;
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is no ordinary file";
    return nullptr;
  }
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (handle < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "it is no ordinary file";
    ::close(handle);
    return nullptr;
  }
  std::FILE* file = nullptr;
  if (::ftruncate(handle, 0) != 0 || ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0 ||
      (file = ::fdopen(handle, "wb")) == nullptr) {
    why = std::strerror(errno);
    ::close(handle);
  }
  return file;
#endif
}
void Write(Journal& j, const ReplayLine& line) { Write(j, line.text); }

// The file as it is now, as the program's own reading would find it.
ReplayFile FileAsItIs(const char* name) {
  ReplayFile file;
  file.name = name;
  HostFile host;
  const int error = OpenForReading(name, host);
  if (error == kFileNotFound || error == kPathNotFound) return file;
  if (error != 0) {
    file.state = ReplayFile::State::Error;
    file.error = error;
    return file;
  }
  file.state = ReplayFile::State::Bytes;
  uint8_t chunk[4096];
  std::size_t got = 0;
  while (file.bytes.size() < kReplayFileBytes && ReadSome(host, chunk, sizeof chunk, got) == 0 && got > 0) {
    file.bytes.append(reinterpret_cast<const char*>(chunk), std::min(got, kReplayFileBytes - file.bytes.size()));
  }
  CloseFile(host);
  return file;
}

// The journal's watch on the files, installed while recording or replaying. Recording: at the first use of
// a name, the file as it is now goes into the recording. Replaying: the replay's own copy, as the recorded
// run first found it and as the replay has written it since (a file the recording does not bring is
// missing); the program never touches the disk's file of that name.
class JournalFiles final : public FileTap {
 public:
  MemoryFile* FileUse(const char* name) override {
    Journal& j = TheJournal();
    if (j.mode == Mode::Recording) {
      if (std::find(j.filesRecorded.begin(), j.filesRecorded.end(), name) != j.filesRecorded.end()) return nullptr;
      j.filesRecorded.emplace_back(name);
      // The recording's words are parted by blanks: a name with one cannot be recorded (the game's has none).
      const std::string_view view(name);
      if (!view.empty() && view.find_first_of(" \t\r\n#") == std::string_view::npos) {
        Write(j, ReplayFileLine(FileAsItIs(name)).c_str());
      }
      return nullptr;
    }
    if (j.mode != Mode::Replaying) return nullptr;
    for (ReplayFile& file : j.files) {
      if (file.name == name) return &file;
    }
    ReplayFile missing;
    missing.name = name;
    return &j.files.emplace_back(std::move(missing));
  }
};

JournalFiles& TheJournalFiles() {
  static JournalFiles tap;
  return tap;
}

// Ends the run: the replay does not match the program any more. Formatted into a fixed buffer, as it can
// happen in the middle of play.
[[noreturn]] void Mismatch(const char* format, ...) {
  Journal& j = TheJournal();
  va_list args;
  va_start(args, format);
  std::vsnprintf(j.mismatch, sizeof j.mismatch, format, args);
  va_end(args);
  EndRun(EndReason::ReplayMismatch);
}

long long LL(int64_t v) { return static_cast<long long>(v); }

void Deliver(Journal& j, const ReplayInput& input) {
  if (input.isBreak) {
    PressCtrlBreak();
  } else if (!PushKeystroke(input.key)) {
    Mismatch("at keyboard poll %lld the keyboard buffer is full, but the recording puts a key into it",
             LL(j.polls));
  }
}

// The inputs that were visible to the poll now beginning: those that came after `polls - 1` polls.
void DeliverForPoll(Journal& j) {
  const std::vector<ReplayInput>& inputs = j.replay.inputs;
  while (j.nextInput < inputs.size() && inputs[j.nextInput].polls < j.polls) Deliver(j, inputs[j.nextInput++]);
}

bool InputsLeftBefore(const Journal& j, int64_t polls) {
  return j.nextInput < j.replay.inputs.size() && j.replay.inputs[j.nextInput].polls < polls;
}

int64_t PollsWhole(const Journal& j) { return j.polls - (j.inPoll ? 1 : 0); }
int64_t WaitsWhole(const Journal& j) { return j.waits - (j.inWait ? 1 : 0); }

// The recorded run was stopped from outside inside the poll or wait now beginning: so is the replay.
// A stop by closing the window ends a headless replay as its keys used up.
[[noreturn]] void StopAsRecorded(const Replay& r) {
  EndRun(r.endReason == EndReason::WindowClosed ? EndReason::KeysExhausted : r.endReason);
}

[[noreturn]] void GoesOnPastTheEnd(const Journal& j, const char* what, int64_t count) {
  const Replay& r = j.replay;
  Mismatch("the program goes on to %s %lld, but the recorded run ended after %lld keyboard polls and %lld waits "
           "(exit code %d)", what, LL(count), LL(r.endPolls), LL(r.endWaits), r.exitCode);
}

// The poll or wait numbered `count` begins; the recorded run ended after `recorded` of them. Past that end
// the replay stops as the recorded run was stopped, or, when that run halted, reports a program that goes
// on: one past the end only, as a run that halted may still have halted inside it (a Ctrl-Break seen by
// ReadKey).
void PastTheRecordedEnd(const Journal& j, const char* what, int64_t count, int64_t recorded) {
  if (count <= recorded) return;
  if (j.replay.endReason != EndReason::Halt) StopAsRecorded(j.replay);
  if (count > recorded + 1) GoesOnPastTheEnd(j, what, count);
}

// The journal's watch on the PC, installed while recording or replaying.
class JournalTap final : public InputTap {
 public:
  void PollBegins(bool mayWait) override;
  void PollMadeWhole() override { TheJournal().inPoll = false; }
  void WaitBegins() override;
  void WaitMadeWhole() override { TheJournal().inWait = false; }
  void ReadWaits() override;
  void KeyPushed(Keystroke key) override;
  void BreakPressed() override;
  void BreakCheck() override;
  uint32_t ClockSeed(uint32_t fromClock) override;
  PitReading TimerReading(PitReading live) override;
};

JournalTap& TheJournalTap() {
  static JournalTap tap;
  return tap;
}

// A ReadKey that finds nothing waiting (`mayWait`) is held back to the recorded moment of its key.
void JournalTap::PollBegins(bool mayWait) {
  Journal& j = TheJournal();
  ++j.polls;
  j.inPoll = true;
  if (j.mode != Mode::Replaying) return;
  const Replay& r = j.replay;
  PastTheRecordedEnd(j, "keyboard poll", j.polls, r.endPolls);
  if (mayWait && j.nextInput < r.inputs.size() && r.inputs[j.nextInput].polls < j.polls) {
    // A ReadKey that waited for this key when it was recorded: wait until it came.
    const Machine& m = TheMachine();
    if (m.keyCount == 0 && m.pendingScan < 0 && !m.breakPending) TheBackend().WaitUntil(r.inputs[j.nextInput].micros);
  }
  DeliverForPoll(j);
}

void JournalTap::WaitBegins() {
  Journal& j = TheJournal();
  ++j.waits;
  j.inWait = true;
  if (j.mode != Mode::Replaying) return;
  PastTheRecordedEnd(j, "wait", j.waits, j.replay.endWaits);
}

// A replay never waits for a key: it ends if the recorded run ended waiting here, and reports a mismatch
// otherwise.
void JournalTap::ReadWaits() {
  Journal& j = TheJournal();
  if (j.mode != Mode::Replaying) return;
  const Replay& r = j.replay;
  if (j.nextInput < r.inputs.size()) {
    Mismatch("at keyboard poll %lld the program waits for a key, but the recorded run's next key came at poll "
             "%lld", LL(j.polls), LL(r.inputs[j.nextInput].polls + 1));
  }
  Mismatch("at keyboard poll %lld the program waits for a key, but the recording has no more keys", LL(j.polls));
}

void JournalTap::KeyPushed(Keystroke key) {
  Journal& j = TheJournal();
  if (j.mode != Mode::Recording) return;
  ReplayInput input;
  input.polls = j.inPoll ? j.polls - 1 : j.polls;
  input.key = key;
  input.micros = ClockMicros();
  Write(j, ReplayInputLine(input));
}

void JournalTap::BreakPressed() {
  Journal& j = TheJournal();
  if (j.mode != Mode::Recording) return;
  ReplayInput input;
  input.isBreak = true;
  input.polls = j.inPoll ? j.polls - 1 : j.polls;
  input.checks = j.checks;
  input.micros = ClockMicros();
  Write(j, ReplayInputLine(input));
}

void JournalTap::BreakCheck() {
  Journal& j = TheJournal();
  if (j.inPoll) return;  // the poll itself already took in what was due
  if (j.mode == Mode::Replaying) {
    // A Ctrl-Break that this console output saw when it was recorded, with any keys that came before it.
    const std::vector<ReplayInput>& inputs = j.replay.inputs;
    for (std::size_t i = j.nextInput; i < inputs.size() && inputs[i].polls == j.polls; ++i) {
      if (inputs[i].isBreak && inputs[i].checks == j.checks) {
        while (j.nextInput <= i) Deliver(j, inputs[j.nextInput++]);
        break;
      }
    }
  }
  ++j.checks;
}

// Randomize's seed from the clock: the recorded one instead while replaying.
uint32_t JournalTap::ClockSeed(uint32_t fromClock) {
  Journal& j = TheJournal();
  if (j.mode == Mode::Recording) Write(j, ReplayRandomizeLine(fromClock));
  if (j.mode != Mode::Replaying) return fromClock;
  if (j.nextSeed >= j.replay.randomizeSeeds.size()) {
    Mismatch("the program calls Randomize more often than the recorded run (%zu times)",
             j.replay.randomizeSeeds.size());
  }
  return j.replay.randomizeSeeds[j.nextSeed++];
}

// The interval timer's reading: the recorded one instead while replaying, so a recording made on the
// window's real clock calibrates the same on the virtual one.
PitReading JournalTap::TimerReading(PitReading live) {
  Journal& j = TheJournal();
  if (j.mode == Mode::Recording) Write(j, ReplayTimerLine(live));
  if (j.mode != Mode::Replaying) return live;
  if (j.nextReading >= j.replay.timerReadings.size()) {
    Mismatch("the program reads the interval timer more often than the recorded run (%zu times)",
             j.replay.timerReadings.size());
  }
  return j.replay.timerReadings[j.nextReading++];
}

// The lines of a file, read as they come; false at its end, on a read error or beyond `limit` bytes.
class FileLines {
 public:
  FileLines(const std::string& path, std::size_t limit) : in_(PathOf(path), std::ios::binary), limit_(limit) {}
  bool operator()(std::string_view& text) {
    if (done_ || !in_) return false;
    if (!std::getline(in_, line_)) {
      // After a last line feed, one empty line; at the file's end without one, no more.
      done_ = true;
      if (in_.bad() || !in_.eof()) failed_ = true;
      text = {};
      return !failed_ && !endedWithoutLineFeed_;
    }
    read_ += line_.size() + 1;
    if (read_ > limit_ + 1) {
      tooLong_ = failed_ = done_ = true;
      return false;
    }
    endedWithoutLineFeed_ = in_.eof();
    text = line_;
    return true;
  }
  bool Opened() const { return static_cast<bool>(in_); }
  bool Failed() const { return failed_; }
  bool TooLong() const { return tooLong_; }

 private:
  std::ifstream in_;
  std::size_t limit_;
  std::string line_;
  std::size_t read_ = 0;
  bool done_ = false, failed_ = false, tooLong_ = false, endedWithoutLineFeed_ = false;
};

// Reads an ordinary file's recording line by line, twice (first counting what it holds, so that only that
// is kept), never whole; `streamed` false for another kind of file, which is read whole. `unread`: the file
// could not be read (else a mistake in it).
std::optional<Replay> StreamReplayFile(const std::string& path, bool& streamed, bool& unread, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  streamed = path != "-" && fs::is_regular_file(PathOf(path), failure);
  if (!streamed) return std::nullopt;
  const std::string name = "the replay " + path;
  std::size_t inputs = 0, readings = 0;
  FileLines counting(path, kMaxReplayBytes);
  unread = true;
  if (!counting.Opened()) {
    error = "cannot read " + name;
    return std::nullopt;
  }
  for (std::string_view line; counting(line);) CountReplayLine(line, inputs, readings);
  if (counting.TooLong()) {
    error = "cannot read " + name + ": it goes on beyond " + std::to_string(kMaxReplayBytes >> 20) +
            " MiB, more than any such file holds";
    return std::nullopt;
  }
  FileLines lines(path, kMaxReplayBytes);
  std::optional<Replay> replay = ParseReplayLines(std::ref(lines), inputs, readings, error);
  if (counting.Failed() || lines.Failed()) {
    error = "cannot read " + name + (lines.TooLong() ? ": it grew while it was read" : ": a read error");
    return std::nullopt;
  }
  unread = false;
  return replay;
}

}  // namespace

bool LoadReplayFile(const std::string& path, Replay& replay, std::string& error) {
  bool streamed = false, unread = false;
  std::optional<Replay> parsed = StreamReplayFile(path, streamed, unread, error);
  if (!streamed) {
    std::string text;
    if (!ReadWholeFile(path, kMaxReplayBytes, "the replay", text, error)) return false;
    parsed = ParseReplay(text, error);
  } else if (unread) {
    return false;
  }
  if (!parsed) {
    error = path + ": " + error;
    return false;
  }
  replay = std::move(*parsed);
  return true;
}

bool StartRecording(const std::string& path, std::string& error) {
  ResetJournal();
  Journal& j = TheJournal();
  std::string why;
  j.file = OpenRecording(path, why);
  if (j.file == nullptr) {
    error = "cannot write the recording " + path + ": " + why;
    return false;
  }
  j.path = path;
  // The header on the disk before the game starts: a full disk is said now, and leaves no file.
  const Machine& m = TheMachine();
  const std::string header = ReplayHeaderLines(m.randSeed, m.seedFixed);
  if (std::fputs(header.c_str(), j.file) == EOF || std::fflush(j.file) != 0) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    std::fclose(j.file);
    j.file = nullptr;
    std::remove(path.c_str());
    return false;
  }
  j.mode = Mode::Recording;
  InstallInputTap(&TheJournalTap());
  InstallFileTap(&TheJournalFiles());
  return true;
}

void StartRecordingInMemory() {
  ResetJournal();
  Journal& j = TheJournal();
  std::string& text = MemoryRecording();
  text.clear();
  text.reserve(1 << 16);  // a typical game's, so that play seldom makes it grow
  const Machine& m = TheMachine();
  text = ReplayHeaderLines(m.randSeed, m.seedFixed);
  j.memory = &text;
  j.mode = Mode::Recording;
  InstallInputTap(&TheJournalTap());
  InstallFileTap(&TheJournalFiles());
}

std::string RecordingInMemory() {
  const Journal& j = TheJournal();
  if (j.mode == Mode::Recording && j.memory != nullptr) {
    return *j.memory + ReplayEndLine(EndReason::WindowClosed, 0, PollsWhole(j), WaitsWhole(j)).text;
  }
  return MemoryRecording();
}

void StartReplay(Replay replay) {
  ResetJournal();
  Journal& j = TheJournal();
  // The generator's own state, as recorded: whatever a --seed is turned into, it was turned into it then.
  Machine& m = TheMachine();
  m.randSeed = replay.seed;
  m.seedFixed = replay.seedFixed;
  j.files.assign(replay.files.begin(), replay.files.end());
  j.replay = std::move(replay);
  j.mode = Mode::Replaying;
  InstallInputTap(&TheJournalTap());
  InstallFileTap(&TheJournalFiles());
}

bool Replaying() { return TheJournal().mode == Mode::Replaying; }

bool FinishJournal(const ProgramEnd& end, std::string& error) {
  Journal& j = TheJournal();
  bool ok = true;
  if (j.mode == Mode::Recording) {
    const int exitCode = end.reason == EndReason::Halt ? end.exitCode : 0;
    Write(j, ReplayEndLine(end.reason, exitCode, PollsWhole(j), WaitsWhole(j)));
    if (j.file != nullptr && std::fclose(j.file) != 0 && !j.writeFailed) {
      j.writeFailed = true;
      std::fprintf(stderr, "zelmor: cannot write the recording %s: %s\n", j.path.c_str(), std::strerror(errno));
    }
    j.file = nullptr;
    j.memory = nullptr;
    if (j.writeFailed) {
      // A recording without its end replays nothing: it goes.
      std::remove(j.path.c_str());
      error = "the recording " + j.path + " could not be written whole, and is removed";
      ok = false;
    }
  } else if (j.mode == Mode::Replaying) {
    const Replay& r = j.replay;
    char text[400];
    text[0] = '\0';
    if (end.reason == EndReason::ReplayMismatch) {
      std::snprintf(text, sizeof text, "%s", j.mismatch);
    } else if (end.reason == EndReason::Halt) {
      if (r.endReason != EndReason::Halt || end.exitCode != r.exitCode || PollsWhole(j) != r.endPolls ||
          WaitsWhole(j) != r.endWaits) {
        std::snprintf(text, sizeof text,
                      "the program ended after %lld keyboard polls and %lld waits with exit code %d; the recorded run "
                      "%s after %lld polls and %lld waits (exit code %d)",
                      LL(PollsWhole(j)), LL(WaitsWhole(j)), end.exitCode,
                      r.endReason == EndReason::Halt ? "ended" : "was stopped", LL(r.endPolls), LL(r.endWaits),
                      r.exitCode);
      } else if (InputsLeftBefore(j, r.endPolls)) {
        std::snprintf(text, sizeof text, "the program ended before the recorded key at poll %lld came",
                      LL(r.inputs[j.nextInput].polls + 1));
      }
    }
    // A run that got as far as the recorded end has used every recorded seed and reading.
    const bool reachedEnd = end.reason == EndReason::Halt || end.reason == EndReason::KeysExhausted;
    if (text[0] == '\0' && reachedEnd && j.nextReading < r.timerReadings.size()) {
      std::snprintf(text, sizeof text, "the program took %zu timer readings; the recording has %zu",
                    j.nextReading, r.timerReadings.size());
    }
    if (text[0] == '\0' && reachedEnd && j.nextSeed < r.randomizeSeeds.size()) {
      std::snprintf(text, sizeof text, "the program called Randomize %zu times; the recording %zu times", j.nextSeed,
                    r.randomizeSeeds.size());
    }
    if (text[0] != '\0') {
      error = std::string("the replay no longer matches the program: ") + text;
      ok = false;
    }
  }
  ResetJournal();
  return ok;
}

void ResetJournal() {
  InstallInputTap(nullptr);
  InstallFileTap(nullptr);
  Journal& j = TheJournal();
  if (j.file != nullptr) std::fclose(j.file);
  j.~Journal();
  new (&j) Journal();
}

const char* ReplayMismatchMessage() { return TheJournal().mismatch; }
int64_t KeyboardPollsMade() { return TheJournal().polls; }
const std::deque<ReplayFile>& ReplayedFiles() { return TheJournal().files; }

}  // namespace zelmor

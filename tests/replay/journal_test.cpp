// Recording and replaying at the level of the services: a small program polls and reads keys, writes to
// the console and reads the timer; what it sees in a replay is what it saw when recorded, poll for poll,
// whatever the recorded timing, and a replay that the program no longer follows says where.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/host/input_journal.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor {
namespace {

// What the test programs saw: each key read, with the poll that read it.
struct Seen {
  int code;
  int64_t poll;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> gSeen;

// Polls between waits, as the game loop does, and reads what comes; a 'q' ends it.
void PollingProgram() {
  for (;;) {
    if (KeyPressed()) {
      const int code = ReadKey();
      gSeen.push_back({code, KeyboardPollsMade()});
      if (code == 'q') Halt(3);
    } else {
      Delay(7);
    }
  }
}

// Waits for its keys, as the menus do.
void ReadingProgram() {
  for (;;) {
    const int code = ReadKey();
    gSeen.push_back({code, KeyboardPollsMade()});
    if (code == 'q') Halt(0);
  }
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetJournal();
    gSeen.clear();
    file_ = std::filesystem::temp_directory_path() /
            (std::string("zelmor-journal-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    ResetJournal();
    InstallBackend(nullptr);
    std::filesystem::remove(file_);
  }

  // Runs `program` on a headless backend with `keys`, recording into file_.
  ProgramEnd Record(void (*program)(), const char* keys, HeadlessLimits limits = {}) {
    std::string error;
    const std::optional<KeyScript> script = ParseKeyScript(keys, error);
    EXPECT_TRUE(script) << error;
    gSeen.clear();
    ResetMachine();
    SetRandomSeed(1, true);
    EXPECT_TRUE(StartRecording(file_.string(), error)) << error;
    return Run(program, script.value_or(KeyScript{}), limits);
  }

  // Runs `program` replaying `text` (or file_); `error` gets what FinishJournal says.
  ProgramEnd Replay(void (*program)(), std::optional<std::string> text = std::nullopt) {
    gSeen.clear();
    ResetMachine();
    std::optional<zelmor::Replay> replay = ParseReplay(text ? *text : ReadText(file_), error_);
    EXPECT_TRUE(replay) << error_;
    if (!replay) return {};
    StartReplay(*replay);
    return Run(program, KeyScript{}, HeadlessLimits{-1, -1});
  }

  ProgramEnd Run(void (*program)(), const KeyScript& script, HeadlessLimits limits) {
    HeadlessBackend backend(script, limits);
    InstallBackend(&backend);
    ProgramHooks hooks;
    hooks.program = program;
    const ProgramEnd end = RunProgram(hooks);
    clock_ = backend.NowMicros();
    polls_ = KeyboardPollsMade();
    InstallBackend(nullptr);
    error_.clear();
    finished_ = FinishJournal(end, error_);
    return end;
  }

  std::filesystem::path file_;
  std::string error_;
  bool finished_ = false;
  int64_t clock_ = 0;
  int64_t polls_ = 0;
};

TEST_F(Journal, AReplaySeesEveryKeyAtThePollItWasSeenAt) {
  // Keys during waits, while polled, typed ahead in a group, and one that waits for the buffer to have room.
  const ProgramEnd recorded =
      Record(PollingProgram, "wait:20 \"a\" wait:3 Up [ \"bcd\" Left ] wait:100 \"0123456789abcdefg\" wait:50 \"q\"");
  ASSERT_EQ(recorded.reason, EndReason::Halt);
  ASSERT_TRUE(finished_) << error_;
  const std::vector<Seen> seen = gSeen;
  const int64_t recordedClock = clock_;
  ASSERT_GT(seen.size(), 20u);

  const ProgramEnd replayed = Replay(PollingProgram);
  EXPECT_EQ(replayed.reason, EndReason::Halt);
  EXPECT_EQ(replayed.exitCode, 3);
  EXPECT_TRUE(finished_) << error_;
  EXPECT_EQ(gSeen, seen);
  EXPECT_EQ(clock_, recordedClock);

  // A second replay is the same again.
  Replay(PollingProgram);
  EXPECT_EQ(gSeen, seen);
}

TEST_F(Journal, ThePollCountsDecideNotTheRecordedClock) {
  // As a recording from the window might say: keys at real times that the virtual clock never matches.
  const std::string text =
      "zelmor-replay 1\nseed 1 fixed\n"
      "key 0 120 0 2500000\n"  // visible to poll 1, the first KeyPressed
      "key 3 0 72 2500100\n"   // came during the wait after poll 3
      "key 3 113 0 9000000\n"
      "end halt 3 9 1\n";
  EXPECT_EQ(Replay(PollingProgram, text).exitCode, 3);
  EXPECT_TRUE(finished_) << error_;
  // An extended key gives two codes, each read by a poll of its own.
  EXPECT_EQ(gSeen, (std::vector<Seen>{{120, 2}, {0, 5}, {72, 7}, {113, 9}}));
  EXPECT_LT(clock_, 100000);

  // A ReadKey that waited for its key when recorded waits until the key's moment in the replay, so the
  // window shows a replay at its own pace.
  Replay(ReadingProgram, "zelmor-replay 1\nseed 1 fixed\nkey 0 120 0 2500000\nkey 1 113 0 2600000\nend halt 0 2 0\n");
  EXPECT_TRUE(finished_) << error_;
  EXPECT_EQ(gSeen, (std::vector<Seen>{{120, 1}, {113, 2}}));
  EXPECT_EQ(clock_, 2600000);
}

void BreakDuringWaitProgram() {
  Write("x");
  Delay(10);
  Write("a");  // a Ctrl-Break pressed during the wait ends the program here
  Write("b");
  for (;;) KeyPressed();
}

TEST_F(Journal, ACtrlBreakSeenByConsoleOutputIsSeenThereAgain) {
  const ProgramEnd recorded = Record(BreakDuringWaitProgram, "wait:5 break");
  ASSERT_EQ(recorded.reason, EndReason::Halt);
  ASSERT_EQ(recorded.exitCode, 255);
  ASSERT_TRUE(finished_) << error_;
  const std::string file = ReadText(file_);
  EXPECT_NE(file.find("\nbreak 0 1 5000\n"), std::string::npos) << file;
  std::string screen(reinterpret_cast<const char*>(TheMachine().textBuffer), 8);

  const ProgramEnd replayed = Replay(BreakDuringWaitProgram);
  EXPECT_EQ(replayed.reason, EndReason::Halt);
  EXPECT_EQ(replayed.exitCode, 255);
  EXPECT_TRUE(finished_) << error_;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(TheMachine().textBuffer), 8), screen);
  EXPECT_EQ(TheMachine().textBuffer[0], 'x');
  EXPECT_EQ(TheMachine().textBuffer[2], '^');
}

std::vector<int> gDrawn;
std::vector<PitReading> gReadings;

void SeedAndTimerProgram() {
  Randomize();
  gDrawn = {Random(1000), Random(1000), Random(1000)};
  gReadings = {PitLatchCountAndTicks(), PitLatchCountAndTicks()};
  Halt(0);
}

TEST_F(Journal, TheRecordedSeedAndTimerReadingsComeBack) {
  // A window recording: the seed came from the clock, the timer ran on real time.
  const ProgramEnd end = Replay(SeedAndTimerProgram,
                                "zelmor-replay 1\nseed 0 clock\nrandomize 777\n"
                                "timer 100 5\ntimer 60000 9\nend halt 0 0 0\n");
  EXPECT_EQ(end.reason, EndReason::Halt);
  EXPECT_TRUE(finished_) << error_;
  ASSERT_EQ(gReadings.size(), 2u);
  EXPECT_EQ(gReadings[0].count, 100);
  EXPECT_EQ(gReadings[0].ticks, 5);
  EXPECT_EQ(gReadings[1].count, 60000);
  EXPECT_EQ(gReadings[1].ticks, 9);
  const std::vector<int> drawn = gDrawn;
  ResetMachine();
  TheMachine().randSeed = 777;
  EXPECT_EQ(drawn, (std::vector<int>{Random(1000), Random(1000), Random(1000)}));

  // And a recording of the same program writes them.
  ResetMachine();
  TheMachine().randSeed = 5;
  std::string error;
  ASSERT_TRUE(StartRecording(file_.string(), error)) << error;
  Run(SeedAndTimerProgram, KeyScript{}, HeadlessLimits{});
  EXPECT_TRUE(finished_) << error_;
  const std::string file = ReadText(file_);
  EXPECT_NE(file.find("\nseed 5 clock\nrandomize 0\ntimer 65535 0\ntimer 65535 0\nend halt 0 0 0\n"), std::string::npos)
      << file;
}

TEST_F(Journal, AReplayThatNoLongerMatchesSaysWhere) {
  const std::string head = "zelmor-replay 1\nseed 1 fixed\n";
  struct Case {
    void (*program)();
    std::string items;
    std::string error;
  };
  const Case cases[] = {
      {ReadingProgram, "key 0 97 0 0\nend halt 0 3 0\n",
       "at keyboard poll 2 the program waits for a key, but the recording has no more keys"},
      {ReadingProgram, "key 0 97 0 0\nkey 5 113 0 0\nend halt 0 6 0\n",
       "at keyboard poll 2 the program waits for a key, but the recorded run's next key came at poll 6"},
      {ReadingProgram, "key 0 113 0 0\nend halt 0 4 0\n",
       "the program ended after 1 keyboard polls and 0 waits with exit code 0; the recorded run ended after 4 polls "
       "and 0 waits (exit code 0)"},
      {ReadingProgram, "key 0 113 0 0\nend halt 2 1 0\n",
       "the program ended after 1 keyboard polls and 0 waits with exit code 0; the recorded run ended after 1 polls "
       "and 0 waits (exit code 2)"},
      {PollingProgram, "end halt 0 50 100\n",
       "the program goes on to keyboard poll 52, but the recorded run ended after 50 keyboard polls and 100 waits "
       "(exit code 0)"},
      {PollingProgram, "end halt 0 50 10\n",
       "the program goes on to wait 12, but the recorded run ended after 50 keyboard polls and 10 waits (exit code 0)"},
      {SeedAndTimerProgram, "timer 1 1\nend halt 0 0 0\n",
       "the program reads the interval timer more often than the recorded run (1 times)"},
      {SeedAndTimerProgram, "timer 1 1\ntimer 1 1\ntimer 1 1\nend halt 0 0 0\n",
       "the program took 2 timer readings; the recording has 3"},
  };
  for (const Case& c : cases) {
    Replay(c.program, head + c.items);
    EXPECT_FALSE(finished_) << c.items;
    EXPECT_EQ(error_, "the replay no longer matches the program: " + c.error) << c.items;
  }
}

TEST_F(Journal, AReplayOfAStoppedRunStopsWhereItStopped) {
  // Recorded until the script ran out while the program waited for a key.
  const ProgramEnd recorded = Record(ReadingProgram, "\"abc\"");
  ASSERT_EQ(recorded.reason, EndReason::KeysExhausted);
  const std::vector<Seen> seen = gSeen;
  const int64_t polls = polls_;
  const ProgramEnd replayed = Replay(ReadingProgram);
  EXPECT_EQ(replayed.reason, EndReason::KeysExhausted);
  EXPECT_TRUE(finished_) << error_;
  EXPECT_EQ(gSeen, seen);
  EXPECT_EQ(polls_, polls);

  // Recorded until a time limit in the middle of a wait between polls: the replay stops as that wait begins.
  Record(PollingProgram, "\"ab\"", HeadlessLimits{-1, 100000});
  ASSERT_NE(ReadText(file_).find("\nend time-limit 0 "), std::string::npos);
  const std::vector<Seen> polled = gSeen;
  const int64_t pollsToTheLimit = polls_;
  EXPECT_EQ(Replay(PollingProgram).reason, EndReason::TimeLimit);
  EXPECT_TRUE(finished_) << error_;
  EXPECT_EQ(gSeen, polled);
  EXPECT_EQ(polls_, pollsToTheLimit);
  EXPECT_GT(clock_, 100000 - 7000);
}

}  // namespace
}  // namespace zelmor

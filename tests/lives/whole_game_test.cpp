// Whole games on the headless backend: real cuts through levels 1 and 2 with a fixed seed, and a game
// through all ten levels that ends through the farewell screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../shell/shell_harness.h"
#include "lives_fixture.h"
#include "platform/graphics/graph.h"
#include "play/bouncing_line.h"
#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "scores/high_scores.h"
#include "shell/game_state.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "shell/screens/text_screen_image.h"
#include "timer/interval_timer.h"

namespace zelmor::lives_test {
namespace {

using shell_test::GameRun;

// Title, calibration and sign-in: Ann, speed 1 (one millisecond a tick), sound as asked.
std::string SignIn(const char* sound) {
  return std::string("Space wait:500 \"ann\" Enter \"1\" Enter \"") + sound + "\" Enter ";
}

// The bouncing line held still in the field's lower right corner, from each key of play on (a capture gives
// it new velocities), so that the cuts below neither meet it nor depend on where it has gone.
void ParkLine() {
  if (TheMachine().mode != DisplayMode::Graphics) return;
  Game.lineX1 = 520, Game.lineY1 = 250, Game.lineX2 = 580, Game.lineY2 = 300;
  Game.lineVX1 = Game.lineVX2 = Game.lineVY1 = Game.lineVY2 = 0;
}

// One level cleared by two cuts from the start: straight up at x 320, which fills the left half (53 %);
// then 20 steps right along the top band and down, which fills the strip up to x 400 (69 % in all). Each
// key comes once the run before it has ended (a step a millisecond); the last cut's capture completes
// the level, whose panel then waits for the next key.
constexpr const char* kTwoCuts = "wait:300 Up wait:400 Right wait:20 Down wait:600 ";
// From level 4 on, more than 50 % is enough: the first of those cuts alone (53 %) ...
constexpr const char* kOneCut = "wait:300 Up wait:400 ";
// ... or one across the field from the left band at y 327 - 3 x steps, which fills what lies below it.
std::string AcrossFromLeft(int steps) {
  return "wait:300 Left wait:80 Up wait:" + std::to_string(steps) + " Right wait:700 ";
}

// Pixels of the message panel (x 110-555, y 80-240) in this colour.
int PanelPixels(Colour colour) {
  int count = 0;
  for (int y = 80; y <= 240; ++y) {
    for (int x = 110; x <= 555; ++x) count += shell_test::PixelOf(x, y) == colour ? 1 : 0;
  }
  return count;
}

// How often the speaker plays these tones one after the other.
int TimesPlayed(const std::vector<int>& tones) {
  const std::vector<SpeakerEdge>& timeline = TheMachine().speakerTimeline;
  int count = 0;
  for (std::size_t start = 0; start + tones.size() <= timeline.size(); ++start) {
    bool same = true;
    for (std::size_t i = 0; i < tones.size() && same; ++i) same = timeline[start + i].hz == tones[i];
    count += same ? 1 : 0;
  }
  return count;
}

class WholeGame : public shell_test::ShellTest {
 protected:
  // Like Play, with `onKeyTaken` called each time the program takes a keystroke from the buffer.
  GameRun PlayWithHook(const std::string& keys, std::function<void()> onKeyTaken, uint32_t seed = 1,
                       int64_t lingerMs = 1000);
};

// Bob signs in at speed 10 with sound on, as a new player would.
constexpr const char* kBobAtTen = "Space \"Bob\" Enter \"10\" Enter \"Y\" Enter ";

// The screen without what comes and goes in XOR: the bouncing line and the marker (the page and the
// drawing state are left as they were).
Frame WithoutLineAndMarker() {
  Machine& m = TheMachine();
  const GraphState drawing = m.graph;
  const Frame page = TakeFrame();
  DrawLineTail();
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(White);
  Line(Game.playerX, Game.playerY, Game.prevX, Game.prevY);
  const Frame field = TakeFrame();
  std::copy(page.begin(), page.end(), m.framebuffer);
  m.graph = drawing;
  return field;
}

// Hands everything to the headless backend and tells the test of each keystroke taken.
class KeyHook final : public Backend {
 public:
  KeyHook(HeadlessBackend& inner, std::function<void()> onKeyTaken) : inner_(inner), hook_(std::move(onKeyTaken)) {}
  int64_t NowMicros() override { return inner_.NowMicros(); }
  void WaitUntil(int64_t deadline) override { inner_.WaitUntil(deadline); }
  void PollInput() override { inner_.PollInput(); }
  void WaitForKey() override { inner_.WaitForKey(); }
  void KeystrokeTaken() override {
    inner_.KeystrokeTaken();
    hook_();
  }
  void PacedFrame() override { inner_.PacedFrame(); }
  void SpeakerChanged() override { inner_.SpeakerChanged(); }

 private:
  HeadlessBackend& inner_;
  std::function<void()> hook_;
};

GameRun WholeGame::PlayWithHook(const std::string& keys, std::function<void()> onKeyTaken, uint32_t seed,
                                int64_t lingerMs) {
  HeadlessLimits limits;
  limits.lingerMicros = lingerMs * 1000;
  HeadlessBackend headless(ScriptOf(keys), limits);
  KeyHook backend(headless, std::move(onKeyTaken));
  return RunOn(backend, RunZelmor, seed);
}

// One step into the red and a right turn: the marker runs along the field's bottom row to the right band.
// The closed trail has its corner, and the capture claims the strip below the trail, not the field.
TEST_F(WholeGame, ATurnJustInsideTheRedClaimsOnlyWhatTheMarkerEnclosed) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    ResetMachine();
    ResetGameState();
    const GameRun run = PlayWithHook(std::string(kBobAtTen) + "Up wait:15 Right", [] {}, seed, 4000);
    ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
    EXPECT_EQ(Game.level, 1);
    EXPECT_EQ(Game.lives, 6);
    EXPECT_GT(Game.PercentCleared, 0) << "the capture happened";
    EXPECT_LE(Game.PercentCleared, 3);
    EXPECT_EQ(Game.playerX, 616);
  }
}

// A cut of eight vertices with a one-step hook: the port's own rule fills the smaller part (33 %), not
// the part beyond the hook.
TEST_F(WholeGame, AnEightVertexCutWithAHookFillsTheSmallerPart) {
  std::string keys = "Space \"Bob\" Enter \"10\" Enter \"N\" Enter ";
  for (int i = 0; i < 30; ++i) keys += "Down ";
  const GameRun run = PlayWithHook(keys + "wait:30 Up wait:130 Right wait:200 Down wait:10 Left wait:80 Up wait:100 Left wait:480 Up", [] {}, 1, 2000);
  ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(Game.lives, 6);
  EXPECT_EQ(Game.level, 1);
  EXPECT_EQ(Game.PercentCleared, 33);
}

// Cuts whose capture took the whole field (105 %, the level over with its bonus) for what they enclosed:
// each now claims only that, or nothing.
TEST_F(WholeGame, ACaptureClaimsOnlyWhatItsCutEncloses) {
  struct Case {
    const char* name;
    uint32_t seed;
    const char* keys;  // after the sign-in: sound off, at the speed given
    const char* speed;
    int64_t lingerMs;
    int percent, lives;
  };
  const Case cases[] = {
      {"the marker leaves the border over the line's tail: the cut begins where it left the blue, and claims the "
       "corner below the strip",
       9, "wait:6 Left wait:262 Down wait:198 Up wait:12 Right wait:10 Up wait:270 Up Up wait:80 Down", "1", 400, 6, 6},
      {"two of the line's segments show blue on the field: the cut goes on over them, and the line then takes it",
       3791311441u, "wait:612 Up wait:44 Left", "3", 300, 0, 5},
      {"a one-step hook from the left band, whose seed by the game's rule lies on the trail: it cuts nothing off",
       3446099333u,
       "wait:568 Right wait:32 Right Up wait:508 Right wait:16 Up wait:24 Right wait:432 Right wait:456 Left "
       "wait:112 Left wait:576 Up wait:628 Down wait:504 Left wait:168 Left wait:48 Down wait:152 Down wait:24 Right "
       "wait:204 Up wait:188 Left wait:380 Down wait:16 Left Right wait:108 Left wait:572 Right wait:12 Up wait:484 "
       "Up wait:448 Left Left wait:440 Left wait:88 Left wait:176 Left wait:36 Left wait:508 Up wait:464 Right "
       "wait:288 Left wait:132 Up wait:184 Up wait:32 Left wait:48 Up wait:504 Up Left wait:32 Up wait:4 Up wait:200 "
       "Left wait:248 Up wait:40 Up wait:252 Up wait:256 Down wait:36 Right wait:16 Right wait:12 Up Left wait:528 "
       "Left",
       "3", 633, 55, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ResetGameState();
    Timer = TimerState{};
    const std::string keys = std::string("Space \"Bob\" Enter \"") + c.speed + "\" Enter \"N\" Enter " + c.keys;
    const GameRun run = PlayWithHook(keys, [] {}, c.seed, c.lingerMs);
    ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
    EXPECT_EQ(Game.level, 1) << "the level goes on";
    EXPECT_EQ(Game.PercentCleared, c.percent);
    EXPECT_EQ(Game.Score, c.percent * 10);
    EXPECT_EQ(Game.lives, c.lives);
  }
}

// However the cut ran, once its life is lost the bands and the field are exactly as they were when its
// first key was taken, but for the bouncing line, the marker back at its start and the lives number.
TEST_F(WholeGame, ALostCutLeavesTheScreenAsItWasBeforeTheCut) {
  struct Case {
    const char* name;
    const char* keys;
    int cutKey;  // the cut begins with this key of play
  };
  const Case cases[] = {
      {"up the field's left column, beside the band, then reversed", "Left wait:697 Up wait:600 Down", 2},
      {"a turn after one counted step, then reversed", "Up wait:15 Right wait:300 Left", 1},
      {"one counted step, left onto the band, back right along the field's bottom row, reversed",
       "Left wait:690 Up wait:15 Left wait:300 Right wait:200 Left", 2},
      {"reversed after exactly one counted step", "Up wait:15 Down", 1},
      {"an ordinary reversal", "Up wait:300 Down", 1},
      {"an L-shaped cut, reversed", "Up wait:300 Right wait:300 Left", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ResetGameState();
    int keysOfPlay = 0;
    Frame before;
    const GameRun run = PlayWithHook(std::string(kBobAtTen) + c.keys, [&] {
      if (TheMachine().mode == DisplayMode::Graphics && ++keysOfPlay == c.cutKey) before = WithoutLineAndMarker();
    });
    ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(Game.lives, 5) << "the cut was lost";
    EXPECT_EQ(Game.PercentCleared, 0);
    EXPECT_EQ(CountDifferences(before, WithoutLineAndMarker(), kLivesValueBox), 0);
  }
}

TEST_F(WholeGame, TwoLevelsClearedByRealCuts) {
  // Ended while the panel after level 2 waits for its key.
  const std::string toSecondPanel = SignIn("y") + kTwoCuts + kTwoCuts;
  GameRun run = PlayWithHook(toSecondPanel, ParkLine);
  ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(Game.level, 3) << "the panel shows the next level";
  EXPECT_EQ(Game.levelText, "3");
  EXPECT_EQ(Game.lives, 8) << "one life for each level, none lost";
  EXPECT_EQ(Game.livesText, "8");
  EXPECT_EQ(Game.PercentCleared, 69);
  EXPECT_EQ(Game.LevelBaseScore, 1690) << "level 1: 690 and the bonus";
  EXPECT_EQ(Game.Score, 1690 + 690 + 1000) << "level 2: the base, 10 points a percent, the bonus";
  EXPECT_EQ(Game.HighScore, Game.Score);
  EXPECT_EQ(Game.scoreText, "3380");
  EXPECT_EQ(Game.tickDelay, 0) << "speed 1 lowered on reaching level 3";
  EXPECT_GT(PanelPixels(Red), 40000) << "the panel is up";
  EXPECT_GT(PanelPixels(Cyan), 0) << "\"You have completed level\"";
  EXPECT_GT(PanelPixels(Yellow), 0) << "the name, the bonus, \"YOU GAINED A LIFE\"";
  // With sound: a fanfare of four sweeps and three bonus flashes for each level.
  std::vector<int> fanfare;
  for (int i = 0; i < 4; ++i) fanfare.insert(fanfare.end(), {180, 240, 300, 360});
  EXPECT_EQ(TimesPlayed(fanfare), 2);
  EXPECT_EQ(TimesPlayed({100, 300, 100, 300, 100, 300, 0}), 2);

  // The key that ends the panel is the new level's first command: the marker runs straight up and cuts.
  ResetMachine();
  ResetGameState();
  Timer = TimerState{};
  run = PlayWithHook(toSecondPanel + "wait:300 Up wait:400", ParkLine, 1, 100);
  ASSERT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(Game.level, 3);
  EXPECT_EQ(Game.LevelBaseScore, 3380);
  EXPECT_EQ(Game.playerX, 320);
  EXPECT_EQ(Game.playerY, 21);
  EXPECT_EQ(Game.PercentCleared, 53);
  EXPECT_EQ(Game.Score, 3380 + 530);
  EXPECT_EQ(Game.tickDelay, 0);
}

constexpr const char* kHighScoreFile = "zelmrec.dta";

std::vector<char> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

// A high-score file whose table the run's score would enter; its bytes.
std::vector<char> LowTable() {
  for (int i = 1; i <= TableSize; ++i) {
    Game.HighScoreTable[i].name = "Zed";
    Game.HighScoreTable[i].score = 800 - 100 * i;
  }
  SaveHighScores();
  ResetGameState();
  return FileBytes(kHighScoreFile);
}

TEST_F(WholeGame, TenLevelsOfRealCutsEndThroughTheFarewellScreen) {
  const std::vector<char> table = LowTable();
  ASSERT_FALSE(table.empty());
  // The line is parked out of the way of the cuts. Sound is off, so no capture tones shift the cuts against the keys.
  const std::string levels[10] = {kTwoCuts, kTwoCuts, kTwoCuts, AcrossFromLeft(48), kOneCut,
                                  kOneCut,  AcrossFromLeft(52), kOneCut, kOneCut, kOneCut};
  std::string keys = SignIn("n");
  for (const std::string& level : levels) keys += level;
  keys += "wait:300 \"x\" wait:300 \"y\"";
  const GameRun run = PlayWithHook(keys, ParkLine);
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(Game.level, 10);
  EXPECT_EQ(Game.lives, 6 + 9) << "a life for each of levels 1-9, none lost, none for the last";
  EXPECT_EQ(Game.PercentCleared, 53);
  EXPECT_EQ(Game.Score, Game.LevelBaseScore + 530) << "no bonus after the last level";
  EXPECT_EQ(Game.LastKey, 'x');
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, FarewellImage.cells(), kTextBufferBytes), 0);
  EXPECT_EQ(FileBytes(kHighScoreFile), table) << "the high-score file is untouched";
  // Sound off: no capture sweep, fanfare, bonus flash or final sweep; only the wipes and reveals, which
  // always sound (120 Hz and below).
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) EXPECT_LE(edge.hz, 120) << edge.micros;
}

TEST_F(WholeGame, TenLevelsClearedAtOnceWithSound) {
  const std::vector<char> table = LowTable();
  ASSERT_FALSE(table.empty());

  // Every key taken in play finds its field cleared, so the pass that its cursor key starts completes the
  // level; the key that ends each panel is the next. The tenth panel's key is read, the farewell screen's is not.
  std::string keys = SignIn("y");
  for (int level = 1; level <= 10; ++level) keys += "wait:300 Up ";
  keys += "wait:300 \"x\" wait:300 \"y\"";
  const GameRun run = PlayWithHook(keys, [] {
    if (TheMachine().mode == DisplayMode::Graphics) Game.PercentCleared = 100;
  });
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(Game.level, 10);
  EXPECT_EQ(Game.lives, 6 + 9);
  EXPECT_EQ(Game.Score, 9000) << "nine bonuses, no captures";
  EXPECT_EQ(Game.tickDelay, 0) << "speed 1: lowered at level 3, not below 0 at level 6";
  EXPECT_EQ(Game.LastKey, 'x');
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, FarewellImage.cells(), kTextBufferBytes), 0);
  EXPECT_EQ(FileBytes(kHighScoreFile), table) << "the high-score file is untouched";
  // Ten fanfares, nine times the three bonus flashes, once the final sweep.
  std::vector<int> fanfare;
  for (int i = 0; i < 4; ++i) fanfare.insert(fanfare.end(), {180, 240, 300, 360});
  EXPECT_EQ(TimesPlayed(fanfare), 10);
  EXPECT_EQ(TimesPlayed({100, 300, 100, 300, 100, 300, 0}), 9);
  EXPECT_EQ(TimesPlayed({100, 160, 220, 280, 340, 400, 460, 520, 580, 640, 0}), 1) << "the final sweep";
}

}  // namespace
}  // namespace zelmor::lives_test

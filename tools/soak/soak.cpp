// zelmor_soak: plays many random games headless and checks the game's invariants after every capture,
// every life loss and every completed level. Built with the sanitizers (ZELMOR_SANITIZE) it also catches
// any memory fault or undefined behaviour on the way.
//
// It runs the whole program, as zelmor --headless does, on a backend of its own: a virtual clock and a
// random player who presses keys at random times -- Space or the letters in the title menu, the three
// answers of the sign-in (speeds 0 to 30, sound on or off, and sometimes a wrong answer), cursor keys in
// play, and every answer of the end-of-game menu. The game's own code is not touched: the link wraps the
// few game procedures the checks hang on (--wrap), and each wrapper calls the real procedure.
//
// Each program run is recorded (docs/replay.md); the recording of a run with a fault is kept, so that
//   zelmor_soak --replay FILE     checks it again, and   zelmor --headless --replay FILE   plays it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <utility>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/headless/dumps.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/input_journal.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "platform/dos/program_end.h"
#include "shell/game_state.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

// The game procedures the checks hang on, wrapped by the linker (see CMakeLists.txt).
extern "C" {
void __real__ZN6zelmor11CaptureAreaEv();
void __real__ZN6zelmor8LoseLifeEv();
void __real__ZN6zelmor11ResetMarkerEv();
void __real__ZN6zelmor13EndOfGameMenuEv();
void __real__ZN6zelmor12SignInDialogEv();
void __real__ZN6zelmor13CompleteLevelEv();
void __real__ZN6zelmor8TickLineEv();
void __real__ZN6zelmor18ShowFarewellScreenEv();
void __real__ZN6zelmor14ShowHighScoresEv();
void __real__ZN6zelmor14SaveHighScoresEv();
}

namespace zelmor::soak {
namespace {

// ---- What the rules fix (the capture's sample grid and the field) ----
constexpr int kFieldLeft = 40, kFieldRight = 600, kFieldTop = 30, kFieldBottom = 321;
constexpr int kSampleLeft = 44, kSampleRightBound = 594, kSampleStepX = 10;
constexpr int kSampleTop = 36, kSampleBottomLast = 324, kSampleStepY = 5;
constexpr Real kAreaPerSample = 53.0, kFieldArea = 161280.0;
constexpr int kNewGameLives = 6, kLastLevel = 10;

// ---- Figures and faults ----
struct Figures {
  int64_t runs = 0, games = 0, ticks = 0, captures = 0, lifeLosses = 0, levels = 0, faults = 0;
  int64_t cappedRuns = 0, farewells = 0, titleEscapes = 0, breaks = 0;
  int64_t fieldChecks = 0, fieldChecksSkipped = 0;  // skipped: the Trail did not hold the cut's path
  int64_t virtualMicros = 0;
};
Figures gFigures;

struct RunState {
  int index = 0;
  bool faulted = false;
  bool inSignIn = false, inEndMenu = false, inLevelPanel = false, inFarewell = false;
  bool lossPending = false;  // a life is being lost: check the field once the loss has cleared it
  bool breakSent = false;
  Real highestScore = 0;     // the best Score seen in this run
  Real levelPercent = 0;     // PercentCleared at the last capture of this level
  int16_t level = 1;
  // As the game has it, the Trail does not always hold the path the cut took: a cut of a single counted
  // step that reaches blue is not captured, and the next cut carries on from its vertex; a turn records
  // no corner after a single counted step, nor when the pixel ahead is not red. The closing trail (or the
  // red of a life loss) then runs straight from vertex to vertex and leaves trail steps off that line on
  // the field. Until the field is drawn anew, its pixels prove nothing.
  bool fieldMarked = false;
  // The trail steps drawn in the current cut (each one marker step on red), and the counted steps so far.
  struct Step {
    int16_t x1, y1, x2, y2;
  };
  std::vector<Step> drawn;
  int16_t stepsSeen = 0;
  // The field as it was when no cut was under way (at each capture and each reset of the marker), and the
  // legs a life loss paints red (from the moved vertex 1 to the marker).
  std::vector<uint8_t> before;
  std::vector<std::pair<int16_t, int16_t>> redLegs;
  // What the run has shown, for --cover: the kinds of capture by the Trail's shape, the kinds of life loss,
  // the end-of-game menu's answers.
  std::vector<std::string> covered;
};
RunState gRun;

std::string gDumpDir;  // --replay with --dump: the dumps of the moment of the first fault go here

void Fault(const char* what, const std::string& detail) {
  ++gFigures.faults;
  std::fprintf(stderr, "FAULT in run %d at clock %lld ms (level %d, lives %d): %s%s%s\n", gRun.index,
               static_cast<long long>(TheBackend().NowMicros() / 1000), Game.level, Game.lives, what,
               detail.empty() ? "" : ": ", detail.c_str());
  if (!gRun.faulted && !gDumpDir.empty()) {
    ProgramHooks hooks;
    hooks.gameJson = GameStateJson;
    hooks.timerJson = TimerStateJson;
    std::string error;
    std::filesystem::create_directories(gDumpDir);
    if (!WriteDumps(gDumpDir, ProgramEnd{EndReason::TimeLimit, 0}, TheBackend().NowMicros(), TheMachine(), hooks, 60,
                    error)) {
      std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    }
  }
  gRun.faulted = true;
}

// ---- The checks ----

// The text of a number as the status bar shows it: rounded (halves away from zero), at least two
// characters wide, cut to `limit` characters.
std::string NumberText(Real value, std::size_t limit) {
  std::string text = std::to_string(static_cast<long long>(std::round(value)));
  if (text.size() < 2) text.insert(0, 1, ' ');
  return text.substr(0, limit);
}

std::string WholeText(int value) { return std::to_string(value).substr(0, 2); }

int ClaimedSamples() {
  const Machine& m = TheMachine();
  int count = 0;
  for (int y = kSampleTop; y <= kSampleBottomLast; y += kSampleStepY) {
    for (int x = kSampleLeft; x < kSampleRightBound; x += kSampleStepX) {
      if (m.framebuffer[y * kScreenWidth + x] != Red) ++count;
    }
  }
  return count;
}

Real PercentOf(int claimed) { return std::round(((claimed * kAreaPerSample) / kFieldArea) * 100.0); }

// The field holds red, blue and fills: a fill is bounded by blue, so no red pixel touches a pixel that is
// neither red nor blue. (Called when neither the bouncing line nor the marker nor a trail is drawn.)
void CheckField(const char* when) {
  const Machine& m = TheMachine();
  const auto at = [&](int x, int y) { return m.framebuffer[y * kScreenWidth + x]; };
  const auto foreign = [](int c) { return c != Red && c != Blue; };
  for (int y = kFieldTop; y <= kFieldBottom; ++y) {
    for (int x = kFieldLeft; x <= kFieldRight; ++x) {
      const int c = at(x, y);
      const int right = x < kFieldRight ? at(x + 1, y) : int{Blue};
      const int below = y < kFieldBottom ? at(x, y + 1) : int{Blue};
      if ((c == Red && (foreign(right) || foreign(below))) || (foreign(c) && (right == Red || below == Red))) {
        char where[160];
        std::snprintf(where, sizeof where, "%s: colour %d at (%d, %d) beside colour %d", when, c, x, y,
                      c == Red ? (foreign(right) ? right : below) : (right == Red ? right : below));
        Fault("red field touches something that is neither border nor fill", where);
        gRun.fieldMarked = true;  // reported once: the mark stays until the field is drawn anew
        return;
      }
    }
  }
}

// The status texts the bar shows now match their values. (Score and percentage are shown only from the
// first capture of a level on, and every text starts as "0" at load, before any value is written to it.)
void CheckTexts(const char* when, bool afterCapture) {
  struct Text {
    const char* name;
    std::string shown, expected;
    bool checked;
  };
  const std::string highScore = Game.HighScore == 0 && Game.highScoreText == "0" ? "0" : NumberText(Game.HighScore, 5);
  const Text texts[] = {
      {"scoreText", std::string(Game.scoreText.view()), NumberText(Game.Score, 5), afterCapture},
      {"highScoreText", std::string(Game.highScoreText.view()), highScore, true},
      {"percentText", std::string(Game.percentText.view()), NumberText(Game.PercentCleared, 2), afterCapture},
      {"livesText", std::string(Game.livesText.view()), WholeText(Game.lives), true},
      {"levelText", std::string(Game.levelText.view()), WholeText(Game.level), true},
  };
  for (const Text& t : texts) {
    if (t.checked && t.shown != t.expected) {
      Fault("a status text does not match its value",
            std::string(when) + ": " + t.name + " \"" + t.shown + "\", its value gives \"" + t.expected + "\"");
    }
  }
}

void CheckScore(const char* when) {
  if (Game.Score != Game.PercentCleared * 10.0 + Game.LevelBaseScore) {
    Fault("Score is not PercentCleared x 10 + LevelBaseScore",
          std::string(when) + ": " + std::to_string(Game.Score) + " vs " + std::to_string(Game.PercentCleared) +
              " x 10 + " + std::to_string(Game.LevelBaseScore));
  }
  gRun.highestScore = std::max(gRun.highestScore, Game.Score);
  if (Game.HighScore < gRun.highestScore) {
    Fault("HighScore is below a score reached in this run",
          std::string(when) + ": " + std::to_string(Game.HighScore) + " < " + std::to_string(gRun.highestScore));
  }
  if (Game.level < 1 || Game.level > kLastLevel || Game.lives < -1 || Game.lives > 99 ||
      Game.PercentCleared < 0 || Game.PercentCleared > 105) {
    Fault("a value out of its range", std::string(when) + ": level " + std::to_string(Game.level) + ", lives " +
                                          std::to_string(Game.lives) + ", percent " +
                                          std::to_string(Game.PercentCleared));
  }
}

void CheckPercent(const char* when) {
  const int claimed = ClaimedSamples();
  if (PercentOf(claimed) != Game.PercentCleared) {
    Fault("PercentCleared is not the share of claimed sample points",
          std::string(when) + ": " + std::to_string(Game.PercentCleared) + " %, but " + std::to_string(claimed) +
              " of 3190 points are claimed (" + std::to_string(PercentOf(claimed)) + " %)");
  }
}

// Called at the start of every pass of the movement loop (each tick of the line): a step counted on the
// pass before drew the trail from the marker's last position to its new one.
void NoteCountedStep() {
  if (Game.trailCount == 0 || Game.stepsOnRed == 0) {
    gRun.drawn.clear();
  } else if (Game.stepsOnRed == gRun.stepsSeen + 1 && gRun.drawn.size() < 100000) {
    gRun.drawn.push_back({Game.prevX, Game.prevY, Game.playerX, Game.playerY});
  }
  gRun.stepsSeen = Game.stepsOnRed;
}

// Whether `step` lies on one of the straight legs of the polyline through `vertices`.
using Point = std::pair<int16_t, int16_t>;
bool OnLegs(const RunState::Step& step, const std::vector<Point>& vertices) {
  const auto within = [](int a, int lo, int hi) { return std::min(lo, hi) <= a && a <= std::max(lo, hi); };
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const auto [x1, y1] = vertices[i - 1];
    const auto [x2, y2] = vertices[i];
    if (x1 == x2 && step.x1 == x1 && step.x2 == x1 && within(step.y1, y1, y2) && within(step.y2, y1, y2)) return true;
    if (y1 == y2 && step.y1 == y1 && step.y2 == y1 && within(step.x1, x1, x2) && within(step.x2, x1, x2)) return true;
  }
  return false;
}

// The Trail's vertices, and the marker's position as the last.
std::vector<Point> TrailToMarker() {
  std::vector<Point> vertices;
  for (int i = 1; i <= Game.trailCount; ++i) vertices.emplace_back(Game.trailX[i], Game.trailY[i]);
  vertices.emplace_back(Game.playerX, Game.playerY);
  return vertices;
}

// A capture paints the Trail blue: it covers what the cut drew, the marker included, only if all of it lies
// on the Trail's legs.
void Cover(const std::string& what) {
  if (std::find(gRun.covered.begin(), gRun.covered.end(), what) == gRun.covered.end()) gRun.covered.push_back(what);
}

// The seed rule a capture takes, by the Trail's vertices with the marker's position as the last.
std::string SeedRule(const std::vector<Point>& v) {
  const std::size_t n = v.size();
  if (n == 2) {
    if (v[0].first == v[1].first) return v[0].first == 320 ? "cut-vertical-at-320" : "cut-vertical";
    return v[0].second == v[1].second ? "cut-horizontal" : "cut-2-slanted";
  }
  if (n == 4) return std::abs(v[0].second - v[3].second) > 100 ? "cut-4-long" : "cut-4";
  return n <= 7 ? "cut-" + std::to_string(n) : "cut-8-or-more";
}

void BeforeCapture() {
  const std::vector<Point> legs = TrailToMarker();
  Cover(SeedRule(legs));
  bool covered = OnLegs({Game.prevX, Game.prevY, Game.playerX, Game.playerY}, legs);
  for (const RunState::Step& step : gRun.drawn) covered = covered && OnLegs(step, legs);
  if (!covered) gRun.fieldMarked = true;
  gRun.drawn.clear();
}

// A life loss takes the first trail step back by drawing it again, moves vertex 1 one step along, and
// paints the Trail red from there: that covers the cut, marker included, only if the first leg is straight,
// the step taken back is the first one drawn, and all the rest lies on the legs from the moved vertex. (A
// first step on red that left the field again at once, too short for a capture, is not on the first leg:
// the cut goes on from the blue it came to, and that step stays on the field, as in the DOS game.)
void BeforeLifeLoss() {
  Cover(Game.hitX != 0 ? "loss-by-probe" : "loss-by-reversal");
  if (Game.trailCount > 0) {
    std::vector<Point> legs = TrailToMarker();
    auto& [x1, y1] = legs[0];
    const auto [x2, y2] = legs[1];
    const Point start = legs[0];
    bool covered = x1 == x2 || y1 == y2;
    if (y1 != y2) y1 = static_cast<int16_t>(y1 + (y1 > y2 ? -3 : 3));
    if (x1 != x2) x1 = static_cast<int16_t>(x1 + (x1 > x2 ? -4 : 4));
    if (!gRun.drawn.empty()) {
      const RunState::Step& first = gRun.drawn.front();
      covered = covered && first.x1 == start.first && first.y1 == start.second && first.x2 == x1 && first.y2 == y1;
    }
    covered = covered && OnLegs({Game.prevX, Game.prevY, Game.playerX, Game.playerY}, legs);
    for (std::size_t i = 1; i < gRun.drawn.size(); ++i) covered = covered && OnLegs(gRun.drawn[i], legs);
    if (!covered) gRun.fieldMarked = true;
    gRun.redLegs = legs;
    gRun.redLegs.push_back(legs.back());  // the loss closes the Trail with the marker's position, twice
  } else {
    gRun.redLegs.clear();
  }
  gRun.drawn.clear();
}

void KeepField() {
  const Machine& m = TheMachine();
  gRun.before.assign(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
}

// Whether (x, y) lies on the 3-pixel-wide band of the red legs.
bool OnRedBand(int x, int y) {
  const auto within = [](int a, int lo, int hi) { return std::min(lo, hi) <= a && a <= std::max(lo, hi); };
  const auto& legs = gRun.redLegs;
  for (std::size_t i = 1; i < legs.size(); ++i) {
    const auto [x1, y1] = legs[i - 1];
    const auto [x2, y2] = legs[i];
    if (x1 == x2 && std::abs(x - x1) <= 1 && within(y, y1, y2)) return true;
    if (y1 == y2 && std::abs(y - y1) <= 1 && within(x, x1, x2)) return true;
    // The marker's position closes the Trail twice over: a leg of no length, a thick dot either way.
    if (x1 == x2 && y1 == y2 && std::abs(x - x1) <= 1 && std::abs(y - y1) <= 1) return true;
  }
  return false;
}

// After a life loss the field is as it was before the cut, but for one thing the game does: the red it paints
// the Trail with covers the whole 3-pixel band, also where the cut ran along the border or beside an
// earlier cut's wall, whose edge then turns red.
void CompareWithBefore() {
  const Machine& m = TheMachine();
  if (gRun.before.size() != sizeof m.framebuffer) return;
  int traces = 0, bandRed = 0, firstX = 0, firstY = 0;
  for (int y = kFieldTop - 1; y <= kFieldBottom + 1; ++y) {
    for (int x = kFieldLeft - 1; x <= kFieldRight + 1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      if (m.framebuffer[i] == gRun.before[i]) continue;
      if (m.framebuffer[i] == Red && OnRedBand(x, y)) {
        ++bandRed;
      } else if (traces++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (bandRed > 0) gRun.fieldMarked = true;
  if (traces > 0) {
    char where[120];
    std::snprintf(where, sizeof where, "%d pixels differ from the field before the cut, the first at (%d, %d): %d, was %d",
                  traces, firstX, firstY, m.framebuffer[firstY * kScreenWidth + firstX],
                  gRun.before[static_cast<std::size_t>(firstY * kScreenWidth + firstX)]);
    Fault("the life loss left a trace of the cut", where);
    gRun.fieldMarked = true;
  }
}

void AfterCapture() {
  ++gFigures.captures;
  if (Game.level != gRun.level) {
    gRun.level = Game.level;
    gRun.levelPercent = 0;
  }
  CheckPercent("after a capture");
  if (Game.PercentCleared < gRun.levelPercent) {
    Fault("the cleared share went down", std::to_string(gRun.levelPercent) + " % to " +
                                             std::to_string(Game.PercentCleared) + " %");
  }
  gRun.levelPercent = Game.PercentCleared;
  CheckScore("after a capture");
  CheckTexts("after a capture", true);
  if (!gRun.fieldMarked) {
    ++gFigures.fieldChecks;
    CheckField("after a capture");
  } else {
    ++gFigures.fieldChecksSkipped;
  }
  if (Game.trailCount != 0 || Game.probeCount != 0 || Game.stepsOnRed != 0 || Game.historyCount != 0) {
    Fault("the cut's state is not empty after a capture", "");
  }
  KeepField();
}

// A completed level (1 to 9) gives 1000 points and a life, and the next level starts from that score on a
// fresh field.
struct LevelStart {
  Real score = 0, highScore = 0;
  int lives = 0, level = 0;
};

LevelStart BeforeLevelEnd() { return {Game.Score, Game.HighScore, Game.lives, Game.level}; }

void AfterLevelEnd(const LevelStart& before) {
  const Real score = before.score + 1000.0;
  if (Game.Score != score || Game.lives != before.lives + 1 || Game.level != before.level + 1) {
    char what[160];
    std::snprintf(what, sizeof what, "score %.0f to %.0f, lives %d to %d, level %d to %d", before.score, Game.Score,
                  before.lives, Game.lives, before.level, Game.level);
    Fault("the level bonus is wrong", what);
  }
  if (Game.LevelBaseScore != Game.Score || Game.PercentCleared != 0) {
    Fault("the next level does not start from the score with the bonus on a fresh field", "");
  }
  if (Game.HighScore != std::max(before.highScore, score)) Fault("the bonus did not raise the high score", "");
  if (std::string(Game.scoreText.view()) != NumberText(Game.Score, 5)) {
    Fault("a status text does not match its value", "after a level: scoreText \"" +
                                                        std::string(Game.scoreText.view()) + "\"");
  }
  CheckTexts("after a level", false);
}

// The loss has taken the line, the trail and the marker from the field and the life from the count.
void AfterLifeLoss() {
  ++gFigures.lifeLosses;
  CheckScore("after a life loss");
  CheckTexts("after a life loss", false);
  if (gRun.fieldMarked) {
    ++gFigures.fieldChecksSkipped;
    return;
  }
  ++gFigures.fieldChecks;
  CompareWithBefore();
  if (gRun.fieldMarked) return;
  CheckPercent("after a life loss");  // the field is as it was before the cut
  CheckField("after a life loss");
}

// ---- The random player ----

struct Press {
  int64_t at = 0;  // virtual micros
  Keystroke key;
  bool isBreak = false;
};

class Player {
 public:
  void Start(uint64_t seed) {
    random_.seed(seed);
    presses_.clear();
  }
  std::deque<Press>& Presses() { return presses_; }

  // Plans the next keys, from `now`, for what the program shows.
  void Plan(int64_t now) {
    const Machine& m = TheMachine();
    at_ = now + WaitMs(m.mode == DisplayMode::Graphics && !gRun.inEndMenu ? 900 : 400) * 1000;
    if (Chance(1, 20000) && !gRun.breakSent) {
      presses_.push_back({at_, {}, true});
      gRun.breakSent = true;
      return;
    }
    if (gRun.inSignIn) return PlanSignIn();
    if (gRun.inEndMenu) {
      if (m.mode == DisplayMode::Text) return AnyKey();  // the table, shown by S
      static constexpr char kAnswers[] = {'N', 'Y', 'Y', 'S', 'R', 'y', 'r', 's', 'n'};
      if (Chance(1, 6)) return AnyKey();  // not an answer: the menu blinks on
      return Type(std::string(1, kAnswers[Pick(sizeof kAnswers)]));
    }
    if (gRun.inLevelPanel) return Chance(1, 2) ? Cursor() : AnyKey();
    if (m.mode == DisplayMode::Text) {
      // The title menu, the rules or the table.
      const int r = Pick(100);
      if (r < 72) return Type(" ");
      if (r < 80) return Type(Chance(1, 2) ? "R" : "r");
      if (r < 88) return Type(Chance(1, 2) ? "S" : "s");
      if (r < 90) return Key({0, ScanF1});
      if (r < 91) return Type("\x1b");
      return AnyKey();
    }
    // Play.
    const int r = Pick(1000);
    if (r < 930) return Cursor();
    if (r < 950) return Type(std::string(1, "HPMK"[Pick(4)]));
    if (r < 955) return Type("\x1b");
    return AnyKey();
  }

 private:
  bool Chance(int in, int of) { return Pick(of) < in; }
  int Pick(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_)); }
  // A wait of mostly short, sometimes long time, with this mean.
  int64_t WaitMs(double mean) {
    if (Chance(1, 8)) return 0;
    return static_cast<int64_t>(std::exponential_distribution<double>(1.0 / mean)(random_));
  }
  void Key(Keystroke key) { presses_.push_back({at_, key, false}); }
  void Type(const std::string& text) {
    for (const char c : text) {
      Key({static_cast<uint8_t>(c), 0});
      at_ += WaitMs(60) * 1000;
    }
  }
  void Cursor() {
    static constexpr uint8_t kScans[] = {ScanUp, ScanDown, ScanLeft, ScanRight};
    Key({0, kScans[Pick(4)]});
  }
  void AnyKey() {
    if (Chance(1, 4)) return Key({0, static_cast<uint8_t>(Pick(256))});
    Key({static_cast<uint8_t>(1 + Pick(255)), 0});
  }
  // The three answers: a name, a speed from 0 to 30 (now and then a wrong one), sound Y or N.
  void PlanSignIn() {
    std::string name;
    const int length = Pick(20);
    for (int i = 0; i < length; ++i) name += static_cast<char>(Chance(1, 10) ? 128 + Pick(127) : 'a' + Pick(26));
    if (Chance(1, 30)) name += "\b\b";
    Type(name + "\r");
    static const char* const kWrongSpeeds[] = {"", "x", "-1", "99999", "$1F", " 7", "3.5"};
    Type((Chance(1, 10) ? std::string(kWrongSpeeds[Pick(7)]) : std::to_string(Pick(31))) + "\r");
    static const char* const kSounds[] = {"Y", "N", "y", "n", "Y", "N", "maybe", ""};
    Type(std::string(kSounds[Pick(8)]) + "\r");
  }

  std::mt19937_64 random_;
  std::deque<Press> presses_;
  int64_t at_ = 0;
};
Player gPlayer;

// ---- The soak's backend: a virtual clock and the random player ----

class SoakBackend final : public Backend {
 public:
  explicit SoakBackend(int64_t limitMicros) : limit_(limitMicros) {}

  int64_t NowMicros() override { return clock_; }
  void WaitUntil(int64_t deadline) override {
    if (deadline > limit_) {
      clock_ = std::max(clock_, limit_);
      EndRun(EndReason::TimeLimit);
    }
    clock_ = std::max(clock_, deadline);
    Deliver();
  }
  void PollInput() override { Deliver(); }
  void WaitForKey() override {
    Machine& m = TheMachine();
    for (;;) {
      Deliver();
      if (m.keyCount > 0 || m.breakPending) return;
      if (gPlayer.Presses().empty()) gPlayer.Plan(clock_);
      if (gPlayer.Presses().empty()) continue;
      const int64_t at = gPlayer.Presses().front().at;
      if (at > limit_) {
        clock_ = limit_;
        EndRun(EndReason::TimeLimit);
      }
      clock_ = std::max(clock_, at);
    }
  }

 private:
  void Deliver() {
    std::deque<Press>& presses = gPlayer.Presses();
    if (presses.empty()) gPlayer.Plan(clock_);
    while (!presses.empty() && presses.front().at <= clock_) {
      const Press& press = presses.front();
      if (press.isBreak) {
        PressCtrlBreak();
      } else if (!PushKeystroke(press.key)) {
        return;  // the buffer is full: the rest waits
      }
      presses.pop_front();
    }
  }

  int64_t limit_;
  int64_t clock_ = 0;
};

// ---- One program run ----

struct Options {
  int runs = 20;
  uint64_t seed = 1;
  int64_t minutes = 20;  // virtual minutes a run may take at most
  std::string keepDir = ".";  // where the recordings of runs with a fault go
  std::string replay;         // --replay FILE: check a recorded run instead
  bool quiet = false;
  bool cover = false;  // --cover: what each run shows, and its recording kept as cover-N.replay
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
  gPlayer.Start(playerSeed);
  SetRandomSeed(gameSeed, true);
  const std::filesystem::path recording = "soak-run.replay";
  std::string error;
  if (!StartRecording(recording.string(), error)) {
    std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    return false;
  }
  SoakBackend backend(options.minutes * 60 * 1000000);
  InstallBackend(&backend);
  const ProgramEnd end = RunProgram(GameHooks());
  gFigures.virtualMicros += backend.NowMicros();
  InstallBackend(nullptr);
  JudgeEnd(end);
  if (!FinishJournal(end, error)) std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
  ++gFigures.runs;
  if (options.cover) {
    std::string shown;
    for (const std::string& what : gRun.covered) shown += " " + what;
    std::printf("run %d (%lld virtual s):%s\n", index, static_cast<long long>(backend.NowMicros() / 1000000),
                shown.c_str());
    std::filesystem::copy_file(recording, std::filesystem::path(options.keepDir) / ("cover-" + std::to_string(index) + ".replay"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  if (gRun.faulted) {
    const std::filesystem::path kept =
        std::filesystem::path(options.keepDir) / ("soak-fault-" + std::to_string(index) + ".replay");
    std::filesystem::copy_file(recording, kept, std::filesystem::copy_options::overwrite_existing);
    std::fprintf(stderr, "  the run is kept in %s (game seed %u): zelmor_soak --replay %s\n", kept.c_str(), gameSeed,
                 kept.c_str());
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
  JudgeEnd(end);
  ++gFigures.runs;
  if (!FinishJournal(end, error)) {
    std::fprintf(stderr, "zelmor_soak: %s\n", error.c_str());
    return false;
  }
  if (cover) {
    std::string shown;
    for (const std::string& what : gRun.covered) shown += " " + what;
    std::printf("%s (%lld virtual s):%s\n", path.c_str(), static_cast<long long>(backend.NowMicros() / 1000000),
                shown.c_str());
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
    } else if (arg == "--cover") {
      options.cover = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      std::fprintf(stderr,
                   "usage: zelmor_soak [--runs N] [--seed S] [--minutes M] [--keep DIR] [--cover] [--quiet]\n"
                   "       zelmor_soak --replay FILE [--dump DIR] [--cover]\n"
                   "Plays N random program runs (default 20) headless, each at most M virtual minutes (default 20),\n"
                   "and checks the game after every capture and life loss. The runs play in a scratch folder\n"
                   "(their high-score file lasts from run to run); recordings of runs with a fault are kept in DIR\n"
                   "(default: the current directory). --replay checks a kept run again; --dump writes the headless\n"
                   "dumps of the moment of its first fault. --cover lists what each run showed (the kinds of capture,\n"
                   "life loss and menu answer, the high-score file saved) and keeps every recording in DIR; with\n"
                   "--replay, what the recorded run showed. Exit status 1 when a fault was found.\n");
      return false;
    }
  }
  return true;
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
  char pattern[] = "/tmp/zelmor-soak-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("zelmor_soak: a scratch folder");
    return 2;
  }
  const fs::path scratch = pattern;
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
  const Figures& f = gFigures;
  std::printf("zelmor_soak: %lld program runs, %lld games, %lld ticks, %lld captures, %lld life losses, %lld levels "
              "completed, %lld faults\n",
              static_cast<long long>(f.runs), static_cast<long long>(f.games), static_cast<long long>(f.ticks),
              static_cast<long long>(f.captures), static_cast<long long>(f.lifeLosses),
              static_cast<long long>(f.levels), static_cast<long long>(f.faults));
  std::printf("  the field checked after %lld captures and life losses, not after %lld (on a field where the Trail "
              "did not hold a cut's path)\n",
              static_cast<long long>(f.fieldChecks), static_cast<long long>(f.fieldChecksSkipped));
  std::printf("  endings: %lld farewell, %lld title Escape, %lld Ctrl-Break, %lld stopped at the time limit; "
              "%.0f virtual minutes in %.1f s\n",
              static_cast<long long>(f.farewells), static_cast<long long>(f.titleEscapes),
              static_cast<long long>(f.breaks), static_cast<long long>(f.cappedRuns), static_cast<double>(f.virtualMicros) / 60e6,
              seconds);
  return f.faults == 0 ? 0 : 1;
}

}  // namespace zelmor::soak

// ---- The wrapped game procedures ----
using zelmor::soak::gFigures;
using zelmor::soak::gRun;

extern "C" {

void __wrap__ZN6zelmor11CaptureAreaEv() {
  zelmor::soak::BeforeCapture();
  __real__ZN6zelmor11CaptureAreaEv();
  zelmor::soak::AfterCapture();
}

void __wrap__ZN6zelmor8LoseLifeEv() {
  const bool outer = gRun.lossPending;
  zelmor::soak::BeforeLifeLoss();
  gRun.lossPending = true;
  __real__ZN6zelmor8LoseLifeEv();
  gRun.lossPending = outer;
}

// The loss has cleared the field and counted the life; the marker comes back next (or the menu opens).
void __wrap__ZN6zelmor11ResetMarkerEv() {
  if (gRun.lossPending) {
    gRun.lossPending = false;
    zelmor::soak::AfterLifeLoss();
  }
  zelmor::soak::KeepField();  // no cut, no line, no marker: the field as the next cut finds it
  __real__ZN6zelmor11ResetMarkerEv();
}

void __wrap__ZN6zelmor13EndOfGameMenuEv() {
  if (gRun.lossPending) {
    gRun.lossPending = false;
    zelmor::soak::AfterLifeLoss();
  }
  gRun.inEndMenu = true;
  __real__ZN6zelmor13EndOfGameMenuEv();
  gRun.inEndMenu = false;
  ++gFigures.games;  // Y or R: a new game
  gRun.level = 1;
  gRun.levelPercent = 0;
  gRun.fieldMarked = false;
}

void __wrap__ZN6zelmor12SignInDialogEv() {
  gRun.inSignIn = true;
  __real__ZN6zelmor12SignInDialogEv();
  gRun.inSignIn = false;
  gRun.fieldMarked = false;
  if (!gRun.inEndMenu) ++gFigures.games;  // from the title menu (R in the end menu is counted there)
}

void __wrap__ZN6zelmor13CompleteLevelEv() {
  gRun.inLevelPanel = true;
  const zelmor::soak::LevelStart before = zelmor::soak::BeforeLevelEnd();
  __real__ZN6zelmor13CompleteLevelEv();  // level 10 ends the program in it
  gRun.inLevelPanel = false;
  ++gFigures.levels;
  zelmor::soak::AfterLevelEnd(before);
  zelmor::soak::Cover("level-" + std::to_string(gRun.level) + "-completed");
  gRun.level = zelmor::Game.level;
  gRun.levelPercent = 0;
  gRun.fieldMarked = false;
}

void __wrap__ZN6zelmor8TickLineEv() {
  ++gFigures.ticks;
  zelmor::soak::NoteCountedStep();
  __real__ZN6zelmor8TickLineEv();
}

void __wrap__ZN6zelmor18ShowFarewellScreenEv() {
  gRun.inFarewell = true;
  __real__ZN6zelmor18ShowFarewellScreenEv();
}

void __wrap__ZN6zelmor14ShowHighScoresEv() {
  if (gRun.inEndMenu && zelmor::Game.LastKey == 'S') zelmor::soak::Cover("menu-S");
  __real__ZN6zelmor14ShowHighScoresEv();
}

void __wrap__ZN6zelmor14SaveHighScoresEv() {
  __real__ZN6zelmor14SaveHighScoresEv();
  zelmor::soak::Cover("high-scores-saved");
}

}  // extern "C"

int main(int argc, char** argv) { return zelmor::soak::Main(argc, argv); }

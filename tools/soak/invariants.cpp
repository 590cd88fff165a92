// The game's invariants, checked after every capture, every life loss and every completed level.
#include "invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "play/bouncing_line.h"
#include "report.h"
#include "run_state.h"
#include "shell/game_state.h"

namespace zelmor::soak {
namespace {

// What the rules fix (the capture's sample grid and the field).
constexpr int kFieldLeft = 40, kFieldRight = 600, kFieldTop = 30, kFieldBottom = 321;
constexpr int kSampleLeft = 44, kSampleRightBound = 594, kSampleStepX = 10;
constexpr int kSampleTop = 36, kSampleBottomLast = 324, kSampleStepY = 5;
constexpr Real kAreaPerSample = 53.0, kFieldArea = 161280.0;
constexpr int kLastLevel = 10;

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

// The screen without the bouncing line (drawn in XOR, so drawn once more it is gone); the page and the
// drawing state stay as they were.
std::vector<uint8_t> ScreenWithoutLine() {
  Machine& m = TheMachine();
  const GraphState drawing = m.graph;
  const std::vector<uint8_t> page(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
  DrawLineTail();
  std::vector<uint8_t> screen(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
  std::copy(page.begin(), page.end(), m.framebuffer);
  m.graph = drawing;
  return screen;
}

// After a life loss the whole screen is as it was before the cut, outside the bouncing line, but for the
// lives number: the bands, the field, every earlier fill.
void CompareWithBefore() {
  const std::vector<uint8_t> now = ScreenWithoutLine();
  if (gRun.before.size() != now.size()) return;
  const auto livesNumber = [](int x, int y) { return x >= 90 && x <= 150 && y >= 330; };
  int traces = 0, firstX = 0, firstY = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      if (now[i] == gRun.before[i] || livesNumber(x, y)) continue;
      if (traces++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (traces > 0) {
    char where[120];
    const std::size_t first = static_cast<std::size_t>(firstY * kScreenWidth + firstX);
    std::snprintf(where, sizeof where, "%d pixels differ from the screen before the cut, the first at (%d, %d): %d, was %d",
                  traces, firstX, firstY, now[first], gRun.before[first]);
    Fault("the life loss left a trace of the cut", where);
    gRun.fieldMarked = true;
  }
}

// The red regions of the field as it was before the cut, once the marker's path from where it left the
// claimed area (the Trail's first vertex) to the capture is drawn on it as the closed trail would be: 3
// pixels wide, in blue. The path is where the marker went, not the game's Trail, so that a capture whose
// fill runs past the path shows.
void MapCutRegions() {
  gRun.cutRegions.clear();
  const std::vector<std::pair<int16_t, int16_t>>& path = gRun.path;
  if (gRun.before.size() != sizeof TheMachine().framebuffer || path.empty()) return;
  const auto claimed = [](int x, int y) { return gRun.before[static_cast<std::size_t>(y * kScreenWidth + x)] != Red; };
  // The path from the Trail's first vertex, the last time the marker stepped from there onto the field
  // (else the last time it was there before the end): that must be on the claimed area. (The cut may
  // cross claimed area later without closing, where the line or its own trail lay over a border, and it
  // may end where it began. Where the line shows red over an older fill, the game begins the cut there.)
  const std::pair<int16_t, int16_t> vertex1(Game.trailX[1], Game.trailY[1]);
  std::size_t start = path.size() - 1;
  while (start > 0 && !(path[start - 1] == vertex1 && !claimed(path[start].first, path[start].second))) --start;
  if (start > 0) {
    --start;
  } else {
    start = path.size() - 1;
    while (start > 0 && (start == path.size() - 1 || path[start] != vertex1)) --start;
  }
  if (path[start] != vertex1 || !claimed(path[start].first, path[start].second)) {
    Fault("the Trail does not begin where the marker left the claimed area",
          "vertex 1 at (" + std::to_string(vertex1.first) + ", " + std::to_string(vertex1.second) + ")");
  }
  Machine& m = TheMachine();
  const GraphState drawing = m.graph;
  const std::vector<uint8_t> page(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
  std::copy(gRun.before.begin(), gRun.before.end(), m.framebuffer);
  SetWriteMode(CopyPut);
  SetColor(Blue);
  SetLineStyle(SolidLn, 0, ThickWidth);
  for (std::size_t i = start + 1; i < path.size(); ++i) {
    Line(path[i - 1].first, path[i - 1].second, path[i].first, path[i].second);
  }
  std::vector<int>& label = gRun.cutRegions;
  label.assign(kScreenWidth * kScreenHeight, 0);
  std::vector<int> queue;
  int regions = 0;
  for (int y0 = kFieldTop; y0 <= kFieldBottom; ++y0) {
    for (int x0 = kFieldLeft; x0 <= kFieldRight; ++x0) {
      const int first = y0 * kScreenWidth + x0;
      if (label[first] != 0 || m.framebuffer[first] != Red) continue;
      ++regions;
      queue.assign(1, first);
      label[first] = regions;
      while (!queue.empty()) {
        const int i = queue.back();
        queue.pop_back();
        const int x = i % kScreenWidth, y = i / kScreenWidth;
        for (const int j : {x > 0 ? i - 1 : -1, x + 1 < kScreenWidth ? i + 1 : -1, y > 0 ? i - kScreenWidth : -1,
                            y + 1 < kScreenHeight ? i + kScreenWidth : -1}) {
          if (j < 0 || label[j] != 0 || m.framebuffer[j] != Red) continue;
          label[j] = regions;
          queue.push_back(j);
        }
      }
    }
  }
  // The regions beside the path: those touching a pixel that the path took from the field.
  std::vector<int>& sides = gRun.cutSides;
  sides.clear();
  for (int y = kFieldTop; y <= kFieldBottom; ++y) {
    for (int x = kFieldLeft; x <= kFieldRight; ++x) {
      const int i = y * kScreenWidth + x;
      if (gRun.before[static_cast<std::size_t>(i)] != Red || m.framebuffer[i] == Red) continue;
      for (const int j : {i - 1, i + 1, i - kScreenWidth, i + kScreenWidth}) {
        if (label[j] != 0 && std::find(sides.begin(), sides.end(), label[j]) == sides.end()) sides.push_back(label[j]);
      }
    }
  }
  std::copy(page.begin(), page.end(), m.framebuffer);
  m.graph = drawing;
}

// What the capture claimed (red before the cut, not red now, outside the marker's path) lies in one of
// the regions the path separates: its fill ran past no part of the cut.
void CheckClaimedRegion(Real percentBefore) {
  const std::vector<int>& label = gRun.cutRegions;
  if (label.empty()) return;
  const Machine& m = TheMachine();
  int region = 0, firstX = 0, firstY = 0;
  for (int y = kFieldTop; y <= kFieldBottom; ++y) {
    for (int x = kFieldLeft; x <= kFieldRight; ++x) {
      const int i = y * kScreenWidth + x;
      if (label[i] == 0 || m.framebuffer[i] == Red) continue;
      if (region == 0) {
        region = label[i];
        firstX = x, firstY = y;
      } else if (label[i] != region) {
        char where[160];
        std::snprintf(where, sizeof where,
                      "%.0f %% to %.0f %%: claimed at (%d, %d) and at (%d, %d), which the cut's path separates",
                      percentBefore, Game.PercentCleared, firstX, firstY, x, y);
        Fault("a capture claimed more than one side of its cut", where);
        return;
      }
    }
  }
  if (region == 0) return;  // nothing claimed but the trail
  const std::vector<int>& sides = gRun.cutSides;
  if (sides.size() < 2 || std::find(sides.begin(), sides.end(), region) == sides.end()) {
    char where[160];
    std::snprintf(where, sizeof where, "%.0f %% to %.0f %%: claimed at (%d, %d), %s", percentBefore,
                  Game.PercentCleared, firstX, firstY,
                  sides.size() < 2 ? "though the cut's path separates nothing" : "away from the cut's path");
    Fault("a capture claimed a region its cut does not close", where);
    return;
  }
  if (percentBefore < 90 && Game.PercentCleared >= 100) ++gFigures.bigCaptures;
}

}  // namespace

// Called at the start of every pass of the movement loop (each tick of the line): a step counted on the
// pass before drew the trail from the marker's last position to its new one.
void NoteCountedStep() {
  if (gRun.path.empty() || gRun.path.back() != std::make_pair(Game.playerX, Game.playerY)) {
    if (gRun.path.size() < 1000000) gRun.path.emplace_back(Game.playerX, Game.playerY);
  }
  if (Game.trailCount == 0 || Game.stepsOnRed == 0) {
    gRun.drawn.clear();
  } else if (Game.stepsOnRed == gRun.stepsSeen + 1 && gRun.drawn.size() < 100000) {
    gRun.drawn.push_back({Game.prevX, Game.prevY, Game.playerX, Game.playerY});
  }
  gRun.stepsSeen = Game.stepsOnRed;
}

// A capture paints the Trail blue: the Trail follows the marker, so it covers every step the cut drew and
// the marker's own.
void BeforeCapture() {
  const std::vector<Point> legs = TrailToMarker();
  Cover(SeedRule(legs));
  bool covered = OnLegs({Game.prevX, Game.prevY, Game.playerX, Game.playerY}, legs);
  for (const RunState::Step& step : gRun.drawn) covered = covered && OnLegs(step, legs);
  if (!covered) Fault("the closing trail misses a step the cut drew", "");
  gRun.drawn.clear();
  if (gRun.path.empty() || gRun.path.back() != std::make_pair(Game.playerX, Game.playerY)) {
    gRun.path.emplace_back(Game.playerX, Game.playerY);
  }
  MapCutRegions();
}

void BeforeLifeLoss() {
  Cover(Game.hitX != 0 ? "loss-by-probe" : "loss-by-reversal");
  gRun.drawn.clear();
}

void KeepField() {
  gRun.before = ScreenWithoutLine();
  gRun.path.clear();  // the next tick notes where the marker is
}

void AfterCapture() {
  ++gFigures.captures;
  if (Game.level != gRun.level) {
    gRun.level = Game.level;
    gRun.levelPercent = 0;
  }
  if (!gRun.fieldMarked) CheckClaimedRegion(gRun.levelPercent);
  gRun.cutRegions.clear();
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

// The loss has taken the line, the trail and the marker from the screen and the life from the count: the
// screen is as it was before the cut.
void AfterLifeLoss() {
  ++gFigures.lifeLosses;
  CheckScore("after a life loss");
  CheckTexts("after a life loss", false);
  ++gFigures.fieldChecks;
  CompareWithBefore();
  if (gRun.fieldMarked) return;
  CheckPercent("after a life loss");
  CheckField("after a life loss");
}

}  // namespace zelmor::soak

// GameState: all play state of ZELMOR in one record that lives for the whole run. Every procedure of the
// game reads and writes its fields directly through the one instance `Game`. Fields that hold a value from
// load carry it as their initialiser; the start-up values are written by InitGraphics; every other field is
// written by the procedure that owns it before it is first read.
#pragma once

#include <cstdint>

#include "shell/range_array.h"
#include "shell/short_string.h"

namespace zelmor {

// The floating-point type of the scores and the percentage.
using Real = double;

// Two pixels side by side next to the trail; the line touching either of them costs a life.
struct TrailProbe {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Where the two pixels lie on the page, worked out once when the probe is laid, and the coordinates they
  // were worked out for: a tick reads hundreds of probes, and one whose
  // coordinates have been written since is read from its coordinates instead.
  uint32_t page1 = 0, page2 = 0;
  uint64_t pagedFor = 0;
};

// One counted step of the trail, drawn in XOR from where the marker was to where it went.
struct TrailStep {
  int16_t fromX = 0, fromY = 0, toX = 0, toY = 0;
};

// One result of the high-score table.
struct HighScoreEntry {
  ShortString<255> name;
  Real score = 0;
};

constexpr int TableSize = 7;
constexpr int kHistoryLast = 15;   // LineHistory 0..15: index 0 holds the segment being removed
// The marker's grid positions on the red field (x 40-600 by 4, y 30-321 by 3). A cut lays at most one probe
// and records at most one turn per step it makes on red, and a cut that does not run back over itself
// stands on each of these positions once at most, so they bound the Trail and the probes. (The DOS game
// kept 7 vertices and 250 probes, which a long cut with many turns overran.)
constexpr int kFieldGridColumns = 141;
constexpr int kFieldGridRows = 98;
constexpr int kFieldGridPositions = kFieldGridColumns * kFieldGridRows;
// Vertex 1, a turn per position, and the closing vertices of a capture (one) or a life loss (two).
constexpr int kTrailCapacity = kFieldGridPositions + 3;
constexpr int kProbeCapacity = kFieldGridPositions;
constexpr int kTrailStepCapacity = kFieldGridPositions;

struct GameState {
  // The bouncing line.
  int16_t lineX1 = 380;
  int16_t lineY1 = 100;
  int16_t lineX2 = 480;
  int16_t lineY2 = 200;
  int16_t lineVX1 = 0, lineVX2 = 0, lineVY1 = 0, lineVY2 = 0;  // drawn at start-up
  int16_t lineColor = 0;
  int16_t historyCount = 0;
  RangeArray<int16_t, 0, kHistoryLast> historyX1, historyX2, historyY1, historyY2, historyColor;

  // The marker and the cut.
  int16_t playerX = 320;
  int16_t playerY = 327;
  int16_t prevX = 0, prevY = 0;  // start-up: one step behind the marker
  int16_t dirX = 0, dirY = 0;
  int16_t limitX = 0, limitY = 0;
  int16_t colorAhead = 0;
  // colorAhead as the page has it beneath the bouncing line: where the cut begins and where it closes.
  int16_t beneathAhead = 0;
  int16_t stepsOnRed = 0;
  int16_t trailCount = 0;
  RangeArray<int16_t, 1, kTrailCapacity> trailX, trailY;
  // The steps the trail was drawn over, so that a cut that claims nothing can take them back exactly.
  int16_t trailStepCount = 0;
  RangeArray<TrailStep, 1, kTrailStepCapacity> trailSteps;
  bool hitFlag = false;
  int16_t hitX = 0, hitY = 0;

  // The trail probes.
  int16_t probeCount = 0;
  int16_t nextProbeStep = 0;  // start-up: 1
  RangeArray<TrailProbe, 1, kProbeCapacity> probes;

  // Lives, level and score.
  int16_t lives = 6;
  ShortString<2> livesText = "6";
  int16_t level = 0;  // start-up: 1
  ShortString<2> levelText = "1";
  Real Score = 0;
  ShortString<5> scoreText = "0";
  Real HighScore = 0;
  ShortString<5> highScoreText = "0";
  Real PercentCleared = 0;
  ShortString<2> percentText = "0";
  Real LevelBaseScore = 0;
  int16_t tickDelay = 0;

  // Player settings and the shell.
  ShortString<15> PlayerName;
  int16_t SpeedSetting = 0;
  ShortString<15> speedText;
  bool SoundOff = false;
  int16_t CalibrationFactor = 0;  // start-up: 1
  // The calibration's reading; unsigned like the interval timer's result it is copied from.
  uint16_t measuredMicro = 0, measuredMilli = 0, measuredSeconds = 0;
  int16_t graphMode = 0;  // start-up: VGAMed
  uint8_t LastKey = 0;
  RangeArray<HighScoreEntry, 1, TableSize> HighScoreTable;
};

// The game's state, for the whole run.
extern GameState Game;

// Back to the values of a freshly loaded program (tests that run the game more than once in one process).
void ResetGameState();

}  // namespace zelmor

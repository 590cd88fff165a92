// Area capture and scoring. The trail closes in blue and becomes border; a seed beside it on the side it
// cuts off is flood-filled in a random colour; then a grid of sample points read back from the screen
// says how much of the field is no longer red, and that sets the percentage and the score.
#include "play/capture.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "play/bouncing_line.h"
#include "play/movement.h"
#include "shell/game_state.h"
#include "shell/number_texts.h"

namespace zelmor {

namespace {

// The sample grid: 55 columns by 58 rows over the field, each point standing for 53 of its pixels.
constexpr int kSampleLeft = 44, kSampleRightBound = 594, kSampleStepX = 10;  // x below 594
constexpr int kSampleTop = 36, kSampleBottomLast = 324, kSampleStepY = 5;    // y up to 324
constexpr Real kAreaPerSample = 53.0;
constexpr Real kFieldArea = 161280.0;
constexpr Real kPointsPerPercent = 10.0;

constexpr int kSeedOffset = 4;
constexpr int kHorizontalSeedOffset = 5;
constexpr int kTieCentreX = 320, kTieCentreY = 160;
constexpr int kLongCutSpan = 100;  // a four-vertex cut whose ends lie further apart in y seeds by its last leg

// The straight cut looks along a row (vertical cut) or a column (horizontal cut) at every second pixel
// on both sides of itself, and fills the side where more is already claimed.
constexpr int kVerticalScanLeft = 80, kVerticalScanLeftPoints = 40, kVerticalScanRightPoints = 39;
constexpr int kHorizontalScanUp = 40, kHorizontalScanUpPoints = 20, kHorizontalScanDownPoints = 19;
constexpr int kScanStep = 2, kScanGap = 2;

// The level is done above these shares of the field (level 4 and later: the last).
constexpr Real kLevelThresholds[] = {65, 60, 55, 50};

// The capture's sweep of rising tones, 40 ms each.
constexpr int kSweepFirstHz = 120, kSweepStepHz = 60, kSweepEndHz = 540, kSweepToneMs = 40;

struct Point {
  int x, y;
};

int TrailX(int i) { return Game.trailX[i]; }
int TrailY(int i) { return Game.trailY[i]; }

int CountNonRed(int x, int y, int dx, int dy, int points) {
  int count = 0;
  for (int k = 0; k < points; ++k) count += GetPixel(x + k * dx, y + k * dy) != Red ? 1 : 0;
  return count;
}

// Which side of the line from a to b a point lies on: the sign of the cross product.
int SideOf(Point a, Point b, Point p) {
  const long cross = static_cast<long>(b.x - a.x) * (p.y - a.y) - static_cast<long>(b.y - a.y) * (p.x - a.x);
  return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// The seed for a trail that the fixed rules do not place well (six vertices, more than seven, a vertical
// cut down the middle of an even field): inside the part of the field the closed trail cuts off. Beside
// the middle of every leg, on both sides, the region that a fill from there would reach is measured by
// reading the page; each side of the trail is its largest such region (a thin strip against an older
// border is not the side), and the smaller side is the part cut off. Equal sides: the first one found.
Point SeedInSmallerPart(Point fallback, int n) {
  struct Best {
    long area = 0;
    Point seed{};
    int order = 0;
  };
  Best sides[2];  // left, right of the trail's direction
  int order = 0;
  for (int i = 1; i < n; ++i) {
    const Point a{TrailX(i), TrailY(i)};
    const Point b{TrailX(i + 1), TrailY(i + 1)};
    const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point beside[] = {{mid.x - 2, mid.y}, {mid.x + 2, mid.y}, {mid.x, mid.y - 2}, {mid.x, mid.y + 2}};
    for (const Point& p : beside) {
      const int side = SideOf(a, b, p);
      if (side == 0 || GetPixel(p.x, p.y) == Blue) continue;
      const long area = RegionArea(p.x, p.y, Blue);
      Best& best = sides[side > 0 ? 1 : 0];
      ++order;
      if (area > best.area) best = {area, p, order};
    }
  }
  const Best* pick = nullptr;
  for (const Best& side : sides) {
    if (side.area == 0) continue;
    if (pick == nullptr || side.area < pick->area || (side.area == pick->area && side.order < pick->order)) {
      pick = &side;
    }
  }
  return pick != nullptr ? pick->seed : fallback;
}

// Where the fill starts, chosen from the closed trail's n vertices (the provisional seed is the last
// vertex recorded before the end point).
Point ChooseSeed(Point seed, int n) {
  const int x1 = TrailX(1), y1 = TrailY(1);
  const int xn = TrailX(n), yn = TrailY(n);
  if (n == 2) {
    if (x1 == xn) {
      const int cutX = x1;
      const int row = (y1 + yn) / 2;
      const int left = CountNonRed(cutX - kVerticalScanLeft, row, kScanStep, 0, kVerticalScanLeftPoints);
      const int right = CountNonRed(cutX + kScanGap, row, kScanStep, 0, kVerticalScanRightPoints);
      if (left == right) {
        if (cutX > kTieCentreX) seed.x = cutX + kSeedOffset;
        if (cutX < kTieCentreX) seed.x = cutX - kSeedOffset;
      }
      if (left > right) seed.x = cutX - kSeedOffset;
      if (left < right) seed.x = cutX + kSeedOffset;
      seed.y = row;
      // Down the middle of an even field the counts cannot choose, and the seed would stay on the new
      // border, filling one pixel.
      if (left == right && cutX == kTieCentreX) seed = SeedInSmallerPart(seed, n);
    }
    if (y1 == yn) {
      const int cutY = y1;
      const int column = (x1 + xn) / 2;
      const int up = CountNonRed(column, cutY - kHorizontalScanUp, 0, kScanStep, kHorizontalScanUpPoints);
      const int down = CountNonRed(column, cutY + kScanGap, 0, kScanStep, kHorizontalScanDownPoints);
      if (up == down) {
        if (cutY > kTieCentreY) seed.y = cutY + kHorizontalSeedOffset;
        if (cutY < kTieCentreY) seed.y = cutY - kHorizontalSeedOffset;
      }
      if (up > down) seed.y = cutY - kHorizontalSeedOffset;
      if (up < down) seed.y = cutY + kHorizontalSeedOffset;
      seed.x = column;
    }
    return seed;
  }
  if (n == 4) {
    const int x3 = TrailX(3), y3 = TrailY(3);
    if (x1 > x3) seed.x = x3 + kSeedOffset;
    if (x1 < x3) seed.x = x3 - kSeedOffset;
    if (y1 > y3) seed.y = y3 + kSeedOffset;
    if (y1 < y3) seed.y = y3 - kSeedOffset;
    // Ends far apart in y: beside the last leg, half way along it.
    if (std::abs(y1 - yn) > kLongCutSpan) {
      if (seed.x < kTieCentreX) seed.x = xn - kSeedOffset;
      if (seed.x > kTieCentreX) seed.x = xn + kSeedOffset;
      seed.y = (y3 + yn) / 2;
    }
    return seed;
  }
  if (n % 2 == 1 && n <= 7) {
    // Beside the end vertex, toward the start: inside the corner the cut closes off.
    if (x1 > xn) seed.x = xn + kSeedOffset;
    if (x1 < xn) seed.x = xn - kSeedOffset;
    if (y1 > yn) seed.y = yn + kSeedOffset;
    if (y1 < yn) seed.y = yn - kSeedOffset;
    return seed;
  }
  return SeedInSmallerPart(seed, n);
}

Real SampleNonRed() {
  Real count = 0;
  for (int y = kSampleTop; y <= kSampleBottomLast; y += kSampleStepY) {
    for (int x = kSampleLeft; x < kSampleRightBound; x += kSampleStepX) {
      if (GetPixel(x, y) != Red) count += 1.0;
    }
  }
  return count;
}

void DrawTextWithShadow(StatusPlace at, std::string_view text) {
  SetColor(Black);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, text);
  SetColor(White);
  OutTextXY(at.x, at.y, text);
}

void EraseText(StatusPlace at, std::string_view text) {
  SetColor(Blue);
  OutTextXY(at.x, at.y, text);
  OutTextXY(at.x + kShadowDX, at.y + kShadowDY, text);
}

}  // namespace

void CaptureArea() {
  int colour = Random(16);
  if (colour == Red) {
    colour = Green;
  } else if (colour == Blue) {
    colour = White;
  }
  SetFillStyle(SolidFill, colour);
  const Point provisional{TrailX(Game.trailCount), TrailY(Game.trailCount)};

  // The line goes first, so that neither the side scans, nor the fill, nor the sampling see it.
  SetLineStyle(SolidLn, 0, 2);
  for (int i = 1; i <= Game.historyCount; ++i) {
    SetColor(Game.historyColor[i]);
    Line(Game.historyX1[i], Game.historyY1[i], Game.historyX2[i], Game.historyY2[i]);
  }

  DrawTrail(Blue);
  const Point seed = ChooseSeed(provisional, Game.trailCount);

  if (!Game.SoundOff) {
    for (int hz = kSweepFirstHz; hz < kSweepEndHz; hz += kSweepStepHz) {
      Sound(static_cast<uint16_t>(hz));
      Delay(static_cast<uint16_t>(Game.CalibrationFactor * kSweepToneMs));
      NoSound();
    }
  }
  PutPixel(seed.x, seed.y, White);
  FloodFill(seed.x, seed.y, Blue);

  Game.hitFlag = false;
  Game.stepsOnRed = 0;
  Game.trailCount = 0;
  Game.trailStepCount = 0;
  Game.nextProbeStep = 1;
  Game.probeCount = 0;
  Game.historyCount = 0;

  SetTextStyle(TriplexFont, HorizDir, 1);
  EraseText(kPercentValuePlace, Game.percentText);
  EraseText(kScoreValuePlace, Game.scoreText);

  const Real count = SampleNonRed();
  Game.PercentCleared = PercentOfSamples(count);
  Game.Score = Game.PercentCleared * kPointsPerPercent + Game.LevelBaseScore;
  if (Game.Score > Game.HighScore) {
    Game.HighScore = Game.Score;
    SetColor(Blue);
    OutTextXY(kHighScoreValuePlace.x, kHighScoreValuePlace.y, Game.highScoreText);
    OutTextXY(kHighScoreValuePlace.x + kShadowDX, kHighScoreValuePlace.y + kShadowDY, Game.highScoreText);
    Game.highScoreText = RealText(Game.HighScore);
    DrawTextWithShadow(kHighScoreValuePlace, Game.highScoreText);
  }
  Game.scoreText = RealText(Game.Score);
  Game.percentText = RealText(Game.PercentCleared);
  SetColor(Black);
  OutTextXY(kPercentValuePlace.x + kShadowDX, kPercentValuePlace.y + kShadowDY, Game.percentText);
  OutTextXY(kScoreValuePlace.x + kShadowDX, kScoreValuePlace.y + kShadowDY, Game.scoreText);
  SetColor(White);
  OutTextXY(kPercentValuePlace.x, kPercentValuePlace.y, Game.percentText);
  OutTextXY(kScoreValuePlace.x, kScoreValuePlace.y, Game.scoreText);

  NewLineVelocities();
}

Real PercentOfSamples(Real claimedPoints) {
  return Round(((claimedPoints * kAreaPerSample) / kFieldArea) * 100.0);
}

bool IsLevelComplete() {
  const Real p = Game.PercentCleared;
  const int last = static_cast<int>(std::size(kLevelThresholds));
  for (int level = 1; level <= last; ++level) {
    const bool applies = level < last ? Game.level == level : Game.level >= level;
    if (applies && p > kLevelThresholds[level - 1]) return true;
  }
  return false;
}

}  // namespace zelmor

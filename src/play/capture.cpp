// Area capture and scoring. The trail closes in blue and becomes border; a seed beside it on the side it
// cuts off is flood-filled in a random colour; then a grid of sample points read back from the screen
// says how much of the field is no longer red, and that sets the percentage and the score.
#include "play/capture.h"

#include <algorithm>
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

// The regions of the page that the closed trail separates, told apart by reading the page: each is the
// set of pixels a fill from one of its points would cover (4-connected, bounded by blue). The labels and
// the queue are kept for the whole run; nothing is allocated during play.
constexpr int kPageWidth = 640, kPageHeight = 350;
constexpr int kMaxRegions = 250;

struct Region {
  long area = 0;
  int leftX = kPageWidth, topY = kPageHeight;  // its leftmost pixel, the highest of those
  bool holdsLine = false;
};

class RegionMap {
 public:
  void Clear() { std::fill(std::begin(labels_), std::end(labels_), uint8_t{0}); }
  int LabelAt(Point p) const { return OnPage(p.x, p.y) ? labels_[p.y * kPageWidth + p.x] : 0; }
  // Labels the region of `p` with `label` and measures it, unless it is labelled already or `p` is not red.
  bool Label(Point p, int label, Region& region) {
    if (!OnPage(p.x, p.y) || LabelAt(p) != 0 || GetPixel(p.x, p.y) != Red) return false;
    region = Region{};
    std::size_t head = 0, tail = 0;
    const auto visit = [&](int x, int y) {
      if (!OnPage(x, y)) return;
      const int i = y * kPageWidth + x;
      if (labels_[i] != 0 || GetPixel(x, y) == Blue) return;
      labels_[i] = static_cast<uint8_t>(label);
      queue_[tail++] = i;
    };
    visit(p.x, p.y);
    while (head < tail) {
      const int i = queue_[head++];
      const int x = i % kPageWidth, y = i / kPageWidth;
      ++region.area;
      if (x < region.leftX || (x == region.leftX && y < region.topY)) {
        region.leftX = x;
        region.topY = y;
      }
      visit(x - 1, y);
      visit(x + 1, y);
      visit(x, y - 1);
      visit(x, y + 1);
    }
    return true;
  }

 private:
  static bool OnPage(int x, int y) { return x >= 0 && y >= 0 && x < kPageWidth && y < kPageHeight; }
  uint8_t labels_[kPageWidth * kPageHeight] = {};
  int queue_[kPageWidth * kPageHeight] = {};
};
RegionMap gRegions;

// The sides of the closed trail: the two largest red regions found beside its legs (a thin strip left
// between the trail and an older border is not a side), each the set of pixels a fill from one of its
// points would cover. The regions are looked for beside the middle of every leg first, then all along it.
struct Sides {
  Region regions[kMaxRegions];
  Point seeds[kMaxRegions];
  int count = 0;
  int first = -1, second = -1;  // the two largest; on equal areas the one found first

  bool IsSide(int label) const { return second >= 0 && (label == first + 1 || label == second + 1); }

  // Whether a fill from `p` claims one side at most. From a red pixel it fills that pixel's region; from
  // the border the seed pixel, turned white, joins the red regions beside it, if any; from an older fill
  // it stays inside that fill.
  bool FillStaysInASide(Point p) const {
    const int colour = GetPixel(p.x, p.y);
    if (colour == Red) return IsSide(gRegions.LabelAt(p));
    if (colour != Blue) return true;
    int reached = 0;
    for (const Point& q : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1}, Point{p.x, p.y + 1}}) {
      if (GetPixel(q.x, q.y) != Red) continue;
      const int label = gRegions.LabelAt(q);
      if (!IsSide(label) || (reached != 0 && label != reached)) return false;
      reached = label;
    }
    return true;
  }
};
Sides gSides;

void LookBeside(Point p) {
  Sides& s = gSides;
  if (s.count < kMaxRegions && gRegions.Label(p, s.count + 1, s.regions[s.count])) s.seeds[s.count++] = p;
}

void FindSides(int n) {
  Sides& s = gSides;
  gRegions.Clear();
  s.count = 0;
  s.first = s.second = -1;
  for (int i = 1; i < n; ++i) {
    const Point a{TrailX(i), TrailY(i)};
    const Point b{TrailX(i + 1), TrailY(i + 1)};
    const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    LookBeside({mid.x - 2, mid.y});
    LookBeside({mid.x + 2, mid.y});
    LookBeside({mid.x, mid.y - 2});
    LookBeside({mid.x, mid.y + 2});
  }
  for (int i = 1; i < n; ++i) {
    const Point a{TrailX(i), TrailY(i)};
    const Point b{TrailX(i + 1), TrailY(i + 1)};
    if (a.x == b.x) {
      for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
        LookBeside({a.x - 2, y});
        LookBeside({a.x + 2, y});
      }
    } else if (a.y == b.y) {
      for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
        LookBeside({x, a.y - 2});
        LookBeside({x, a.y + 2});
      }
    }
  }
  for (int i = 0; i < s.count; ++i) {
    if (s.first < 0 || s.regions[i].area > s.regions[s.first].area) {
      s.second = s.first;
      s.first = i;
    } else if (s.second < 0 || s.regions[i].area > s.regions[s.second].area) {
      s.second = i;
    }
  }
}

// The port's seed, in one of the two sides: the side without the bouncing line is filled; where both or
// neither hold it, the smaller; then the left. A trail with fewer than two sides cuts nothing off: the
// seed stays on the trail.
Point SeedInCutOffPart(Point fallback) {
  const Sides& s = gSides;
  if (s.second < 0) return fallback;
  Region a = s.regions[s.first];
  Region b = s.regions[s.second];
  // The line is off the page while the capture fills; its end points say where it is.
  for (const Point& end : {Point{Game.lineX1, Game.lineY1}, Point{Game.lineX2, Game.lineY2}}) {
    const int label = gRegions.LabelAt(end);
    if (label == s.first + 1) a.holdsLine = true;
    if (label == s.second + 1) b.holdsLine = true;
  }
  bool takeB = false;
  if (a.holdsLine != b.holdsLine) {
    takeB = a.holdsLine;
  } else if (a.area != b.area) {
    takeB = b.area < a.area;
  } else {
    takeB = b.leftX < a.leftX || (b.leftX == a.leftX && b.topY < a.topY);
  }
  return s.seeds[takeB ? s.second : s.first];
}

// Where the fill starts, chosen from the closed trail's n vertices (the provisional seed is the last
// vertex recorded before the end point); `ported` tells that the game had no rule and the port chose.
Point ChooseSeed(Point seed, int n, bool& ported) {
  ported = false;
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
      if (left == right && cutX == kTieCentreX) {
        ported = true;
        return SeedInCutOffPart(seed);
      }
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
  ported = true;
  return SeedInCutOffPart(seed);
}

// The game's rules wherever their fill stays in one side of the closed trail (or claims nothing). Where
// they put the seed on the edge of the new trail or beyond its sides (after a one-step hook, along the
// field's last row, with a trail that cuts nothing off), the fill would run past the trail into the rest
// of the field: there the port chooses the side. A trail that cuts nothing off claims nothing: where no
// seed keeps its fill on the trail, there is no fill (false).
bool SeedOfCut(Point provisional, int n, Point& seed) {
  FindSides(n);
  bool ported = false;
  seed = ChooseSeed(provisional, n, ported);
  if (!ported && gSides.FillStaysInASide(seed)) return true;
  if (!ported) seed = SeedInCutOffPart(provisional);
  return gSides.FillStaysInASide(seed);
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
  DrawLineTail();

  DrawTrail(Blue);
  Point seed;
  const bool fills = SeedOfCut(provisional, Game.trailCount, seed);

  if (!Game.SoundOff) {
    for (int hz = kSweepFirstHz; hz < kSweepEndHz; hz += kSweepStepHz) {
      Sound(static_cast<uint16_t>(hz));
      Delay(static_cast<uint16_t>(Game.CalibrationFactor * kSweepToneMs));
      NoSound();
    }
  }
  if (fills) {
    PutPixel(seed.x, seed.y, White);
    FloodFill(seed.x, seed.y, Blue);
  }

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

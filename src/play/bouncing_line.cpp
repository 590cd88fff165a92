// The bouncing line: two end points that wander through the red field and reverse at everything that is
// not red, a new colour every tick and a tail of the last fourteen segments; and the probes beside the
// trail, which turn a touch of the line into a lost life.
#include "play/bouncing_line.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "shell/game_state.h"

namespace zelmor {

namespace {

constexpr int kLineThickness = 2;  // one pixel wide, as every segment is drawn and removed
constexpr int kSpreadLimitX = 200;
constexpr int kSpreadLimitY = 100;
constexpr int kTailLength = 15;     // the 15th segment drawn takes the oldest away
constexpr int kProbeOffset = 3;     // two pixels clear of the 3-pixel trail

// A velocity that brings the end point with the larger coordinate back: -9 to -4, leftward or upward.
int16_t ReturningVelocity() { return static_cast<int16_t>(Random(6) - 9); }

// Colour 5 would show blue over the red field (4 XOR 5 = 1) and pass for border; it becomes dark grey.
int16_t NextLineColour() {
  const int colour = Random(16);
  return static_cast<int16_t>(colour == Magenta ? DarkGray : colour);
}

void StoreSegment(int i) {
  Game.historyX1[i] = Game.lineX1;
  Game.historyX2[i] = Game.lineX2;
  Game.historyY1[i] = Game.lineY1;
  Game.historyY2[i] = Game.lineY2;
}

void DrawSegment(int i) {
  SetColor(Game.historyColor[i]);
  Line(Game.historyX1[i], Game.historyY1[i], Game.historyX2[i], Game.historyY2[i]);
}

// The tail is full: every segment moves down one place, and the oldest, now at 0, is taken off the screen.
void DropOldestSegment() {
  for (int i = 0; i < kTailLength; ++i) {
    Game.historyX1[i] = Game.historyX1[i + 1];
    Game.historyX2[i] = Game.historyX2[i + 1];
    Game.historyY1[i] = Game.historyY1[i + 1];
    Game.historyY2[i] = Game.historyY2[i + 1];
    Game.historyColor[i] = Game.historyColor[i + 1];
  }
  Game.historyCount = kTailLength - 1;
  DrawSegment(0);
}

// The four coordinates as one word, to see whether any of them has changed.
uint64_t Coordinates(const TrailProbe& probe) {
  static_assert(offsetof(TrailProbe, x1) == 0 && offsetof(TrailProbe, y2) == 3 * sizeof(int16_t), "the coordinates lie side by side");
  uint64_t word;
  std::memcpy(&word, &probe, sizeof word);
  return word;
}

// The probe beside the marker's front end: right of a vertical run, below a horizontal one. The cut can
// hold no more probes than the field has grid positions; a cut that runs over itself gets no more beyond.
void LayProbe() {
  if (Game.probeCount >= kProbeCapacity) return;
  Game.probeCount = static_cast<int16_t>(Game.probeCount + 1);
  Game.nextProbeStep = static_cast<int16_t>(Game.nextProbeStep + 1);
  TrailProbe& probe = Game.probes[Game.probeCount];
  if (Game.dirX == 0) {
    probe = {static_cast<int16_t>(Game.playerX + kProbeOffset), Game.playerY,
             static_cast<int16_t>(Game.playerX + kProbeOffset), static_cast<int16_t>(Game.playerY + 1)};
  }
  if (Game.dirY == 0) {
    probe = {Game.playerX, static_cast<int16_t>(Game.playerY + kProbeOffset), static_cast<int16_t>(Game.playerX + 1),
             static_cast<int16_t>(Game.playerY + kProbeOffset)};
  }
  PlaceProbe(probe);
}

// Red is open field, blue is border: a probe pixel of any other colour has been touched.
constexpr unsigned kUntouched = (1u << Red) | (1u << Blue);
bool Touched(int a, int b) { return ((kUntouched >> a) & (kUntouched >> b) & 1u) == 0; }

// A touched probe: the last one is the hit point.
void Hit(const TrailProbe& probe) {
  Game.hitFlag = true;
  Game.hitX = probe.x1;
  Game.hitY = probe.y1;
}

}  // namespace

void PlaceProbe(TrailProbe& probe) {
  const uint64_t coordinates = Coordinates(probe);
  if (PageOffset(probe.x1, probe.y1, probe.page1) && PageOffset(probe.x2, probe.y2, probe.page2)) {
    probe.pagedFor = coordinates;
  } else {
    probe.pagedFor = ~coordinates;
  }
}

void TickLine() {
  // The product of two 16-bit values, taken as an unsigned 16-bit count of milliseconds.
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(Game.tickDelay)) *
                           static_cast<uint16_t>(Game.CalibrationFactor);
  Delay(static_cast<uint16_t>(product));
  SetLineStyle(SolidLn, 0, kLineThickness);

  if (std::abs(Game.lineX1 - Game.lineX2) > kSpreadLimitX) {
    if (Game.lineX1 > Game.lineX2) Game.lineVX1 = ReturningVelocity();
    if (Game.lineX2 > Game.lineX1) Game.lineVX2 = ReturningVelocity();
  }
  if (std::abs(Game.lineY1 - Game.lineY2) > kSpreadLimitY) {
    if (Game.lineY1 > Game.lineY2) Game.lineVY1 = ReturningVelocity();
    if (Game.lineY2 > Game.lineY1) Game.lineVY2 = ReturningVelocity();
  }

  Game.historyCount = static_cast<int16_t>(Game.historyCount + 1);
  Game.lineColor = NextLineColour();
  Game.historyColor[Game.historyCount] = Game.lineColor;

  Game.lineX1 = static_cast<int16_t>(Game.lineX1 + Game.lineVX1);
  Game.lineY1 = static_cast<int16_t>(Game.lineY1 + Game.lineVY1);
  Game.lineX2 = static_cast<int16_t>(Game.lineX2 + Game.lineVX2);
  Game.lineY2 = static_cast<int16_t>(Game.lineY2 + Game.lineVY2);
  StoreSegment(Game.historyCount);

  // One pixel a velocity step ahead on each axis, all read before the new segment is drawn: whatever is
  // not red turns the end point back, the line's own tail included. Pixels in between are not looked at,
  // so a fast end point can jump a thin line.
  const int p1 = GetPixel(Game.lineX1 + Game.lineVX1, Game.lineY1);
  const int p2 = GetPixel(Game.lineX2 + Game.lineVX2, Game.lineY2);
  const int p3 = GetPixel(Game.lineX1, Game.lineY1 + Game.lineVY1);
  const int p4 = GetPixel(Game.lineX2, Game.lineY2 + Game.lineVY2);
  if (p2 != Red) Game.lineVX2 = static_cast<int16_t>(-Game.lineVX2);
  if (p1 != Red) Game.lineVX1 = static_cast<int16_t>(-Game.lineVX1);
  if (p3 != Red) Game.lineVY1 = static_cast<int16_t>(-Game.lineVY1);
  if (p4 != Red) Game.lineVY2 = static_cast<int16_t>(-Game.lineVY2);

  SetColor(Game.lineColor);
  SetWriteMode(XORPut);
  Line(Game.lineX1, Game.lineY1, Game.lineX2, Game.lineY2);
  if (Game.historyCount == kTailLength) DropOldestSegment();

  if (Game.stepsOnRed == Game.nextProbeStep) LayProbe();
  TestProbes();
}

void TestProbes() {
  const int count = Game.probeCount > 0 ? Game.probeCount : 0;
  const TrailProbe* probe = &Game.probes[1];
  const TrailProbe* const end = probe + count;
  if (!ViewAtCorner()) {
    for (; probe < end; ++probe) {
      if (Touched(GetPixel(probe->x1, probe->y1), GetPixel(probe->x2, probe->y2))) Hit(*probe);
    }
    return;
  }
  // The viewport is at the corner, as in play: a probe as it was laid is read by its pixels' places.
  const uint8_t* page = Page();
  for (; probe < end; ++probe) {
    int a, b;
    if (probe->pagedFor == Coordinates(*probe)) [[likely]] {
      a = page[probe->page1];
      b = page[probe->page2];
    } else {
      a = GetPixel(probe->x1, probe->y1);
      b = GetPixel(probe->x2, probe->y2);
    }
    if (Touched(a, b)) [[unlikely]] Hit(*probe);
  }
}

void DrawLineTail() {
  SetLineStyle(SolidLn, 0, kLineThickness);
  SetWriteMode(XORPut);
  for (int i = 1; i <= Game.historyCount; ++i) DrawSegment(i);
}

namespace {

// Whether segment i can have drawn (x, y): inside its box and within a pixel of its ideal line (a drawn
// pixel lies within half a pixel of it along the minor axis).
bool SegmentMayCover(int i, int x, int y) {
  const int x1 = Game.historyX1[i], y1 = Game.historyY1[i], x2 = Game.historyX2[i], y2 = Game.historyY2[i];
  if (x < std::min(x1, x2) || x > std::max(x1, x2) || y < std::min(y1, y2) || y > std::max(y1, y2)) return false;
  const long dx = x2 - x1, dy = y2 - y1;
  const long cross = std::labs(dx * (y - y1) - dy * (x - x1));
  return cross <= std::max(std::labs(dx), std::labs(dy));
}

}  // namespace

int PixelBeneathLine(int x, int y) {
  bool covered = false;
  for (int i = 1; i <= Game.historyCount && !covered; ++i) covered = SegmentMayCover(i, x, y);
  if (!covered) return GetPixel(x, y);
  // Drawn once more the tail is off the page; drawn again it is back as it was.
  DrawLineTail();
  const int beneath = GetPixel(x, y);
  DrawLineTail();
  return beneath;
}

void NewLineVelocities() {
  Game.lineVX1 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVX2 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVY1 = static_cast<int16_t>(Random(16) - 5);
  Game.lineVY2 = static_cast<int16_t>(Random(16) - 5);
}

}  // namespace zelmor

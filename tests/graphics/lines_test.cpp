// Lines and rectangles: Bresenham pixels drawn once each, XOR drawing that undoes itself (the marker, the
// trail, the bouncing line and the life-loss ring all rely on it), the thick line, clipping.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "graphics_fixture.h"

namespace zelmor::testing {
namespace {

struct Segment {
  int x1, y1, x2, y2;
};

// Slopes of every kind, both directions, single points, and the game's own marker and clock hands.
constexpr Segment kSegments[] = {
    {10, 10, 10, 10},   {5, 100, 600, 100},  {300, 5, 300, 340},  {20, 20, 220, 220},  {20, 300, 220, 100},
    {10, 10, 600, 37},  {600, 40, 40, 321},  {10, 300, 37, 20},   {37, 20, 10, 300},   {320, 327, 316, 327},
    {325, 160, 355, 139}, {325, 160, 349, 211}, {325, 160, 255, 160}, {0, 0, 639, 349}, {639, 0, 0, 349},
    {100, 200, 103, 199}, {-50, -30, 700, 400}, {630, 340, 700, 360}, {-5, 175, 5, 175},
};

std::set<std::pair<int, int>> Drawn(const Page& before) {
  std::set<std::pair<int, int>> changed;
  const Page after = Snapshot();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (after[i] != before[i]) changed.emplace(i % kScreenWidth, i / kScreenWidth);
  }
  return changed;
}

// The pixels a line puts on a black page in colour 15.
std::set<std::pair<int, int>> LinePixels(const Segment& s, int thickness, int writeMode) {
  FillPage(Black);
  SetColor(White);
  SetWriteMode(writeMode);
  SetLineStyle(SolidLn, 0, thickness);
  Line(s.x1, s.y1, s.x2, s.y2);
  return Drawn(Page(kScreenWidth * kScreenHeight, Black));
}

bool OnScreenSegment(const Segment& s) {
  return s.x1 >= 0 && s.x2 >= 0 && s.y1 >= 0 && s.y2 >= 0 && s.x1 < kScreenWidth && s.x2 < kScreenWidth &&
         s.y1 < kScreenHeight && s.y2 < kScreenHeight;
}

using Lines = GraphicsTest;

TEST_F(Lines, XorTwiceRestoresThePage) {
  for (const int thickness : {NormWidth, 2, ThickWidth}) {
    for (const Segment& s : kSegments) {
      SCOPED_TRACE(::testing::Message() << "thickness " << thickness << " line " << s.x1 << "," << s.y1 << " - "
                                        << s.x2 << "," << s.y2);
      FillWithNoise(static_cast<uint32_t>(s.x1 * 7 + s.y2));
      const Page before = Snapshot();
      SetWriteMode(XORPut);
      SetLineStyle(SolidLn, 0, thickness);
      SetColor(LightCyan);
      Line(s.x1, s.y1, s.x2, s.y2);
      EXPECT_NE(PixelsChangedSince(before), 0);
      Line(s.x1, s.y1, s.x2, s.y2);
      EXPECT_EQ(PixelsChangedSince(before), 0);
      // Drawn back from the other end, the same line removes the first one too.
      Line(s.x1, s.y1, s.x2, s.y2);
      Line(s.x2, s.y2, s.x1, s.y1);
      EXPECT_EQ(PixelsChangedSince(before), 0);
    }
  }
}

TEST_F(Lines, EachPixelOnceWithinHalfAPixelOfTheTrueLine) {
  for (const Segment& s : kSegments) {
    if (!OnScreenSegment(s)) continue;
    SCOPED_TRACE(::testing::Message() << "line " << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2);
    const auto copy = LinePixels(s, NormWidth, CopyPut);
    // An XOR line hitting a pixel twice would leave a hole where the copy line has a pixel.
    EXPECT_EQ(LinePixels(s, NormWidth, XORPut), copy);
    EXPECT_EQ(LinePixels({s.x2, s.y2, s.x1, s.y1}, NormWidth, CopyPut), copy);

    const int dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(copy.size(), static_cast<size_t>(steps + 1));
    EXPECT_TRUE(copy.count({s.x1, s.y1}));
    EXPECT_TRUE(copy.count({s.x2, s.y2}));
    std::set<int> alongAxis;
    for (const auto& [x, y] : copy) {
      alongAxis.insert(xMajor ? x : y);
      if (steps == 0) continue;
      const double t = xMajor ? double(x - s.x1) / dx : double(y - s.y1) / dy;
      const double across = xMajor ? s.y1 + t * dy - y : s.x1 + t * dx - x;
      EXPECT_LE(std::fabs(across), 0.5) << "pixel " << x << "," << y;
    }
    EXPECT_EQ(alongAxis.size(), copy.size()) << "one pixel per step along the line";
  }
}

TEST_F(Lines, ThickLineIsThreeCopiesAcrossItsMinorAxis) {
  for (const Segment& s : kSegments) {
    SCOPED_TRACE(::testing::Message() << "line " << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2);
    const bool shiftY = std::abs(s.x2 - s.x1) >= std::abs(s.y2 - s.y1);
    std::set<std::pair<int, int>> expected;
    for (const int shift : {-1, 0, 1}) {
      const int sx = shiftY ? 0 : shift, sy = shiftY ? shift : 0;
      const auto copy = LinePixels({s.x1 + sx, s.y1 + sy, s.x2 + sx, s.y2 + sy}, NormWidth, CopyPut);
      for (const auto& p : copy) EXPECT_FALSE(expected.count(p)) << "copies overlap";
      expected.insert(copy.begin(), copy.end());
    }
    EXPECT_EQ(LinePixels(s, ThickWidth, CopyPut), expected);
    EXPECT_EQ(LinePixels(s, ThickWidth, XORPut), expected);
  }
}

TEST_F(Lines, MarkerIsThreeRowsAndTrailThreeColumns) {
  // The marker's start: a horizontal 5-pixel line at y 327, widened to rows 326-328.
  const auto marker = LinePixels({320, 327, 316, 327}, ThickWidth, XORPut);
  EXPECT_EQ(marker.size(), 15u);
  for (const auto& [x, y] : marker) {
    EXPECT_TRUE(x >= 316 && x <= 320 && y >= 326 && y <= 328) << x << "," << y;
  }
  // One upward step of the trail: x 199-201.
  const auto step = LinePixels({200, 24, 200, 27}, ThickWidth, XORPut);
  EXPECT_EQ(step.size(), 12u);
  for (const auto& [x, y] : step) EXPECT_TRUE(x >= 199 && x <= 201 && y >= 24 && y <= 27) << x << "," << y;
}

TEST_F(Lines, RectangleInXorKeepsItsCornersAndUndoesItself) {
  const Segment rectangles[] = {{100, 100, 148, 136}, {148, 136, 100, 100}, {-20, -15, 28, 21},
                                {620, 330, 668, 366}, {300, 200, 300, 240}, {300, 200, 301, 201}};
  for (const int thickness : {2, ThickWidth}) {
    for (const Segment& r : rectangles) {
      SCOPED_TRACE(::testing::Message() << "thickness " << thickness << " rectangle " << r.x1 << "," << r.y1
                                        << " - " << r.x2 << "," << r.y2);
      FillWithNoise(static_cast<uint32_t>(r.x1 + thickness));
      const Page before = Snapshot();
      SetWriteMode(XORPut);
      SetLineStyle(SolidLn, 1, thickness);
      SetColor(Red);
      Rectangle(r.x1, r.y1, r.x2, r.y2);
      Rectangle(r.x1, r.y1, r.x2, r.y2);
      EXPECT_EQ(PixelsChangedSince(before), 0);
    }
  }
  // The life-loss ring over red field: the outline shows black, its corners stay red.
  FillPage(Red);
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 1, 2);
  SetColor(Red);
  Rectangle(200, 150, 240, 180);
  for (const auto& [x, y] : {std::pair{200, 150}, {240, 150}, {200, 180}, {240, 180}}) EXPECT_EQ(Pixel(x, y), Red);
  for (const auto& [x, y] : {std::pair{201, 150}, {239, 180}, {200, 151}, {240, 179}, {220, 150}}) {
    EXPECT_EQ(Pixel(x, y), Black) << x << "," << y;
  }
  EXPECT_EQ(Pixel(220, 165), Red);
  EXPECT_EQ(PixelsOf(Black).size(), 2u * 39 + 2u * 29);
}

TEST_F(Lines, ClippedLineKeepsTheTrueLinesPixels) {
  struct Case {
    Segment clipped;  // runs far off the screen
    Segment inside;   // the part of the same line that lies on the screen
  };
  const Case cases[] = {
      {{-300, -100, 900, 500}, {0, 50, 598, 349}},
      {{INT_MIN, 5, INT_MAX, 5}, {0, 5, 639, 5}},
      {{-2000000000, -1999999900, 2000000000, 2000000100}, {0, 100, 249, 349}},
      {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0, 349, 349}},
      {{10, INT_MIN, 10, INT_MAX}, {10, 0, 10, 349}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.clipped.x1 << "," << c.clipped.y1);
    EXPECT_EQ(LinePixels(c.clipped, NormWidth, XORPut), LinePixels(c.inside, NormWidth, CopyPut));
  }
}

// A line wholly inside the clip takes a path of its own; a clip that cuts one pixel off its start keeps
// every other pixel of it, as the clipped path draws them.
TEST_F(Lines, ALineWhollyInsideDrawsWhatTheClippedPathDraws) {
  std::vector<Segment> segments(std::begin(kSegments), std::end(kSegments));
  uint32_t random = 12345;
  const auto next = [&random](int limit) {
    random = random * 1103515245u + 12345u;
    return static_cast<int>((random >> 8) % static_cast<uint32_t>(limit));
  };
  for (int i = 0; i < 200; ++i) {
    segments.push_back({next(kScreenWidth), next(kScreenHeight), next(kScreenWidth), next(kScreenHeight)});
  }
  for (const Segment& s : segments) {
    if (!OnScreenSegment(s)) continue;
    SCOPED_TRACE(::testing::Message() << "line " << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2);
    for (const int mode : {CopyPut, XORPut}) {
      std::set<std::pair<int, int>> whole = LinePixels(s, NormWidth, mode);
      // The clip starts one pixel past the line's first step, whichever end that is.
      const bool xMajor = std::abs(s.x2 - s.x1) >= std::abs(s.y2 - s.y1);
      const int start = xMajor ? std::min(s.x1, s.x2) : std::min(s.y1, s.y2);
      const int vx = xMajor ? start + 1 : 0, vy = xMajor ? 0 : start + 1;
      if (vx >= kScreenWidth || vy >= kScreenHeight) continue;
      std::erase_if(whole, [&](const auto& p) { return (xMajor ? p.first : p.second) == start; });
      FillPage(Black);
      SetViewPort(vx, vy, GetMaxX(), GetMaxY(), true);
      SetColor(White);
      SetWriteMode(mode);
      Line(s.x1 - vx, s.y1 - vy, s.x2 - vx, s.y2 - vy);
      SetViewPort(0, 0, GetMaxX(), GetMaxY(), false);
      EXPECT_EQ(Drawn(Page(kScreenWidth * kScreenHeight, Black)), whole);
    }
  }
}

TEST_F(Lines, DrawingOffTheScreenTouchesNothing) {
  const Segment offScreen[] = {{-10, -10, -1, -200}, {641, 0, 900, 349}, {0, 351, 639, 1000},
                               {INT_MIN, INT_MIN, INT_MIN, INT_MAX}, {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
                               {INT_MIN, INT_MAX, INT_MAX, INT_MAX}, {-2, 10, -2, 20}};
  FillWithNoise(3);
  const Page before = Snapshot();
  SetColor(White);
  for (const int writeMode : {CopyPut, XORPut}) {
    SetWriteMode(writeMode);
    for (const int thickness : {NormWidth, ThickWidth}) {
      SetLineStyle(SolidLn, 0, thickness);
      for (const Segment& s : offScreen) {
        Line(s.x1, s.y1, s.x2, s.y2);
        Rectangle(s.x1, s.y1, s.x2, s.y2);
      }
    }
  }
  EXPECT_EQ(PixelsChangedSince(before), 0);
}

TEST_F(Lines, HugeCoordinatesPastTheViewportOrigin) {
  // With the origin at the lower right, INT_MAX plus the origin passes an int; a diagonal towards INT_MIN
  // still lands exactly on the screen's own diagonal through that corner.
  const auto expected = LinePixels({639, 349, 290, 0}, NormWidth, CopyPut);
  FillPage(Black);
  SetViewPort(639, 349, 639, 349, false);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(White);
  Line(0, 0, INT_MIN + 1000, INT_MIN + 1000);
  EXPECT_EQ(Drawn(Page(kScreenWidth * kScreenHeight, Black)), expected);

  const Page before = Snapshot();
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(INT_MAX, INT_MAX, INT_MAX, INT_MIN);
  Line(INT_MAX, 0, INT_MAX - 5, 0);
  Rectangle(INT_MAX, INT_MAX, 1, 1);
  EXPECT_EQ(PixelsChangedSince(before), 0);
}

}  // namespace
}  // namespace zelmor::testing

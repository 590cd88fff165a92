// Flood fill, the circle and bars: the capture's fill from a white seed, the clock face and its dotted
// shadow, the frames' bars, fill patterns.
#include <algorithm>
#include <climits>
#include <deque>
#include <set>

#include "graphics_fixture.h"

namespace zelmor::testing {
namespace {

// What a fill must reach: the 4-connected pixels around the seed that are not of the border colour,
// found by a plain breadth-first search over the page as it is before the fill.
std::vector<bool> RegionAround(int seedX, int seedY, uint8_t border) {
  std::vector<bool> inside(kScreenWidth * kScreenHeight, false);
  if (Pixel(seedX, seedY) == border) return inside;
  std::deque<std::pair<int, int>> queue{{seedX, seedY}};
  inside[seedY * kScreenWidth + seedX] = true;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
      if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
      const int i = ny * kScreenWidth + nx;
      if (inside[i] || Pixel(nx, ny) == border) continue;
      inside[i] = true;
      queue.emplace_back(nx, ny);
    }
  }
  return inside;
}

// The page a full-screen bar in the given fill style paints: what every filled pixel must show.
Page PatternPage(int pattern, int colour) {
  const Page saved = Snapshot();
  SetFillStyle(pattern, colour);
  Bar(0, 0, GetMaxX(), GetMaxY());
  const Page painted = Snapshot();
  std::copy(saved.begin(), saved.end(), TheMachine().framebuffer);
  return painted;
}

// Fills from the seed and checks every pixel: the region in the pattern's colours, the rest untouched.
void ExpectFillOfRegion(int seedX, int seedY, uint8_t border, int pattern, int colour) {
  const std::vector<bool> region = RegionAround(seedX, seedY, border);
  const Page painted = PatternPage(pattern, colour);
  const Page before = Snapshot();
  SetFillStyle(pattern, colour);
  FloodFill(seedX, seedY, border);
  int wrong = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const uint8_t expected = region[i] ? painted[i] : before[i];
    wrong += TheMachine().framebuffer[i] != expected ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
}

using FloodFills = GraphicsTest;

TEST_F(FloodFills, CaptureFillFromAWhiteSeedCoversTheWholeCut) {
  // The capture puts a white seed and fills white: a fill that stopped at "already the fill colour" would
  // fill nothing. A white cross over the whole field and white specks must not stop it either.
  DrawField();
  for (int y = 30; y <= 321; ++y) Pixel(300, y) = White;
  for (int x = 40; x <= 600; ++x) Pixel(x, 200) = White;
  for (int x = 40; x <= 600; x += 7) Pixel(x, 250) = White;
  PutPixel(200, 100, White);
  SetFillStyle(SolidFill, White);
  FloodFill(200, 100, Blue);
  EXPECT_EQ(PixelsOf(White).size(), 561u * 292u);
  EXPECT_EQ((BoundsOf(White)), (Box{40, 30, 600, 321}));
  EXPECT_EQ(PixelsOf(Blue).size(), 640u * 350u - 561u * 292u);
}

TEST_F(FloodFills, FillsOverEveryColourButTheBorder) {
  // A blue ring, 3 pixels thick, with every other colour inside and outside it.
  FillWithNoise(11);
  for (uint8_t& p : TheMachine().framebuffer) {
    if (p == Blue) p = Green;
  }
  SetColor(Blue);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(100, 60, 400, 250);
  const Page before = Snapshot();
  SetFillStyle(SolidFill, Yellow);
  FloodFill(250, 150, Blue);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 102 && x <= 398 && y >= 62 && y <= 248;
      wrong += Pixel(x, y) != (inside ? uint8_t{Yellow} : before[y * kScreenWidth + x]) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(FloodFills, ClosedTrailsAndOutlinesHoldTheFill) {
  struct Case {
    const char* name;
    void (*draw)();
    int seedX, seedY;    // inside the cut-off part
    int otherX, otherY;  // beyond the closed line
  };
  const Case cases[] = {
      {"thick diagonal trail", [] { SetLineStyle(SolidLn, 0, ThickWidth); Line(40, 321, 600, 30); }, 100, 100, 500,
       300},
      {"thick steep trail", [] { SetLineStyle(SolidLn, 0, ThickWidth); Line(250, 30, 330, 321); }, 100, 200, 500,
       200},
      {"thin shallow line", [] { SetLineStyle(SolidLn, 0, NormWidth); Line(40, 100, 600, 257); }, 300, 60, 300,
       300},
      {"thin steep line", [] { SetLineStyle(SolidLn, 0, 2); Line(380, 30, 200, 321); }, 100, 300, 560, 40},
      {"circle of radius 80", [] { Circle(325, 160, 80); }, 325, 160, 100, 300},
      {"circle of radius 3", [] { Circle(325, 160, 3); }, 325, 160, 329, 160},
      {"circle of radius 2", [] { Circle(325, 160, 2); }, 325, 160, 328, 160},
      {"circle of radius 11", [] { Circle(200, 200, 11); }, 200, 200, 212, 200},
      {"circle of radius 250", [] { Circle(320, 175, 250); }, 320, 175, 50, 40},
      {"ellipse cut by the field's edge", [] { Circle(600, 321, 37); }, 590, 315, 560, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawField();
    SetWriteMode(CopyPut);
    SetColor(Blue);
    c.draw();
    ExpectFillOfRegion(c.seedX, c.seedY, Blue, SolidFill, Green);
    EXPECT_EQ(Pixel(c.otherX, c.otherY), Red);
    // Filling from the other side leaves the first fill alone.
    ExpectFillOfRegion(c.otherX, c.otherY, Blue, SolidFill, Magenta);
    EXPECT_EQ(Pixel(c.seedX, c.seedY), Green);
  }
}

// The capture weighs the parts a trail separates before it fills one: the area a fill would cover,
// measured without a pixel changing.
TEST_F(FloodFills, RegionAreaCountsWhatAFillWouldCoverAndDrawsNothing) {
  FillWithNoise(5);
  SetColor(Blue);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(100, 60, 400, 250);
  Line(40, 321, 600, 30);
  const Page before = Snapshot();
  for (const auto& [x, y] : {std::pair{250, 150}, {500, 300}, {20, 20}, {100, 60}}) {
    const std::vector<bool> region = RegionAround(x, y, Blue);
    const long expected = static_cast<long>(std::count(region.begin(), region.end(), true));
    EXPECT_EQ(RegionArea(x, y, Blue), expected) << x << "," << y;
  }
  EXPECT_EQ(RegionArea(-1, 5, Blue), 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FloodFills, ASeedOnTheBorderOrOffTheScreenFillsNothing) {
  const std::pair<int, int> seeds[] = {{39, 100}, {300, 29}, {0, 0}, {-1, 100}, {640, 100}, {100, 350},
                                       {INT_MIN, INT_MAX}};
  DrawField();
  const Page before = Snapshot();
  SetFillStyle(SolidFill, White);
  for (const auto& [x, y] : seeds) FloodFill(x, y, Blue);
  EXPECT_EQ(PixelsChangedSince(before), 0);
}

TEST_F(FloodFills, DottedShadowPaintsBorderColouredDotsWithoutCuttingItsRegion) {
  // The clock's shadow: light grey dots on black, filled inside a black circle. The black dots it lays
  // have the border's colour, yet the whole disc gets the pattern.
  FillPage(Blue);
  SetColor(Black);
  Circle(335, 165, 80);
  ExpectFillOfRegion(328, 163, Black, CloseDotFill, LightGray);
  EXPECT_GT(PixelsOf(LightGray).size(), 1000u);
}

TEST_F(FloodFills, MatchesAPlainSearchOnTangledBorders) {
  struct Case {
    const char* name;
    int borderPercent;  // random border pixels, or 0 for the comb below
    int pattern, colour;
  };
  const Case cases[] = {
      {"sparse specks", 30, SolidFill, Yellow},
      {"near the percolation edge", 41, CloseDotFill, LightGray},
      {"dense specks", 55, SolidFill, White},
      {"fill in the border's own colour", 35, SolidFill, Blue},
      {"comb of one-pixel teeth", 0, SolidFill, Green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillWithNoise(static_cast<uint32_t>(c.borderPercent + 1));
    uint32_t seed = 99;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        bool border = static_cast<int>((seed >> 16) % 100) < c.borderPercent;
        if (c.borderPercent == 0) border = x % 2 == 1 && y > 0;  // teeth hanging from the top row
        if (border) {
          Pixel(x, y) = Blue;
        } else if (Pixel(x, y) == Blue) {
          Pixel(x, y) = Red;
        }
      }
    }
    Pixel(320, 175) = Red;
    ExpectFillOfRegion(320, 175, Blue, c.pattern, c.colour);
  }
}

TEST_F(FloodFills, ViewportClipBoundsTheFill) {
  DrawField();
  SetViewPort(100, 100, 300, 200, true);
  SetFillStyle(SolidFill, Green);
  FloodFill(10, 10, Blue);  // the viewport's origin is at (100, 100)
  EXPECT_EQ((BoundsOf(Green)), (Box{100, 100, 300, 200}));
  EXPECT_EQ(PixelsOf(Green).size(), 201u * 101u);

  DrawField();
  SetViewPort(100, 100, 300, 200, false);
  FloodFill(10, 10, Blue);
  EXPECT_EQ((BoundsOf(Green)), (Box{40, 30, 600, 321}));
}

using Circles = GraphicsTest;

TEST_F(Circles, FaceSpansExactlyItsRadii) {
  struct Case {
    int x, y, radius;
    Box bounds;
  };
  const Case cases[] = {
      {325, 160, 80, {245, 98, 405, 222}},  // the clock face: vertical radius 80 * 7750 / 10000 = 62
      {335, 165, 80, {255, 103, 415, 227}},
      {325, 160, 3, {322, 158, 328, 162}},
      {100, 100, 0, {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius);
    FillPage(Blue);
    SetColor(Red);
    SetWriteMode(XORPut);  // circles always draw in copy mode
    Circle(c.x, c.y, c.radius);
    EXPECT_EQ((BoundsOf(Red)), c.bounds);
  }
}

TEST_F(Circles, OutlineIsOnePixelWideAndSymmetric) {
  for (const int radius : {2, 3, 5, 11, 40, 80, 173}) {
    SCOPED_TRACE(::testing::Message() << "radius " << radius);
    FillPage(Black);
    SetColor(White);
    Circle(320, 175, radius);
    const auto outline = PixelsOf(White);
    std::set<std::pair<int, int>> points(outline.begin(), outline.end());
    for (const auto& [x, y] : outline) {
      EXPECT_TRUE(points.count({640 - x, y}) && points.count({x, 350 - y})) << x << "," << y;
      const bool block = points.count({x + 1, y}) && points.count({x, y + 1}) && points.count({x + 1, y + 1});
      EXPECT_FALSE(block) << "2x2 block at " << x << "," << y;
    }
  }
}

TEST_F(Circles, HugeRadiiAndCentresDrawOnlyTheirVisibleArc) {
  FillPage(Black);
  SetColor(White);
  Circle(320, 175, INT_MAX);      // the whole outline lies far off the screen
  Circle(INT_MIN, INT_MIN, 100);  // so does this one
  Circle(320, 175, -5);           // no circle at all
  SetViewPort(639, 349, 639, 349, false);
  Circle(INT_MAX, INT_MAX, INT_MAX);
  EXPECT_EQ(PixelsOf(White).size(), 0u);
  // A radius this large is straight across the screen: its leftmost point at x 0 runs down the column.
  SetViewPort(0, 0, 639, 349, false);
  Circle(INT_MAX, 175, INT_MAX);
  EXPECT_EQ(PixelsOf(White).size(), 350u);
  EXPECT_EQ((BoundsOf(White)), (Box{0, 0, 0, 349}));
}

using Bars = GraphicsTest;

TEST_F(Bars, CornersIncludedInEitherOrderAndClippedToTheScreen) {
  const Box corners[] = {{10, 20, 30, 40}, {30, 40, 10, 20}, {30, 20, 10, 40}, {10, 40, 30, 20}};
  for (const Box& b : corners) {
    FillPage(Black);
    SetFillStyle(SolidFill, Blue);
    SetWriteMode(XORPut);  // bars always paint in copy mode
    Bar(b.x1, b.y1, b.x2, b.y2);
    Bar(b.x1, b.y1, b.x2, b.y2);
    EXPECT_EQ(PixelsOf(Blue).size(), 21u * 21u);
    EXPECT_EQ((BoundsOf(Blue)), (Box{10, 20, 30, 40}));
  }
  // The wipe's first bar reaches past the right edge, and its last frame's from far below.
  FillPage(Black);
  SetViewPort(0, 300, 639, 349, false);
  Bar(0, 0, 650, 30);
  EXPECT_EQ((BoundsOf(Blue)), (Box{0, 300, 639, 330}));
  Bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(PixelsOf(Blue).size(), 640u * 350u);
}

TEST_F(Bars, CloseDotFillLightsOnePixelInEightInStaggeredRows) {
  // The clock's shadow: rows 88h, 00h, 22h, 00h, so a dot every fourth pixel of every other row, each
  // dotted row shifted by two against the one before.
  FillPage(Blue);
  SetFillStyle(CloseDotFill, LightGray);
  Bar(0, 0, 639, 349);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool dot = (y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2);
      wrong += Pixel(x, y) != (dot ? LightGray : Black) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(PixelsOf(LightGray).size(), 640u * 350u / 8);
}

TEST_F(Bars, PatternsLieOnTheScreenGridAndTheirZeroBitsAreBlack) {
  std::vector<Page> seen;
  for (int pattern = EmptyFill; pattern <= CloseDotFill; ++pattern) {
    SCOPED_TRACE(::testing::Message() << "pattern " << pattern);
    FillWithNoise(5);
    SetViewPort(0, 0, 639, 349, false);
    SetFillStyle(pattern, LightRed);
    Bar(0, 0, 639, 349);
    const Page whole = Snapshot();
    for (const uint8_t p : whole) ASSERT_TRUE(p == Black || p == LightRed);
    EXPECT_EQ(PixelsOf(LightRed).empty(), pattern == EmptyFill);
    EXPECT_EQ(PixelsOf(Black).empty(), pattern == SolidFill);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), whole), 0) << "same picture as another pattern";
    seen.push_back(whole);

    // Bars at odd origins show the same dots where they overlap.
    FillWithNoise(6);
    SetViewPort(3, 5, 639, 349, false);
    Bar(0, 0, 700, 400);
    SetViewPort(0, 0, 639, 349, false);
    for (int y = 5; y < kScreenHeight; ++y) {
      for (int x = 3; x < kScreenWidth; ++x) ASSERT_EQ(Pixel(x, y), whole[y * kScreenWidth + x]) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace zelmor::testing

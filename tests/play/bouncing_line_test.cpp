// The bouncing line: its pacing wait, the spread limits, the single-pixel bounce tests, the tail of
// fourteen segments, its colours, and the probes that turn a touch of the trail into a hit.
#include <set>

#include "platform/pc/clock.h"
#include "play_fixture.h"

namespace zelmor::play_test {
namespace {

using BouncingLine = PlayTest;

void Place(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t v) {
  Game.lineX1 = x1;
  Game.lineY1 = y1;
  Game.lineX2 = x2;
  Game.lineY2 = y2;
  Game.lineVX1 = Game.lineVX2 = Game.lineVY1 = Game.lineVY2 = v;
}

TEST_F(BouncingLine, WaitsTickDelayTimesTheFactorAsAnUnsignedSixteenBitCount) {
  struct Case {
    int16_t tickDelay, factor;
    int64_t waitMs;
  };
  for (const Case c : {Case{5, 1, 5}, Case{5, 3, 15}, Case{0, 7, 0}, Case{-1, 1, 65535}, Case{300, 300, 24464}}) {
    Game.tickDelay = c.tickDelay;
    Game.CalibrationFactor = c.factor;
    const int64_t before = ClockMicros();
    TickLine();
    EXPECT_EQ(ClockMicros() - before, c.waitMs * 1000) << c.tickDelay << " x " << c.factor;
  }
}

// Beyond 200 pixels apart across (100 down), the end point with the larger coordinate turns back at
// -9 to -4; exactly 200 (100) is not beyond. Far from anything that is not red, nothing else changes.
TEST_F(BouncingLine, SpreadLimitsSendTheFartherEndPointBack) {
  struct Case {
    int16_t x1, x2, y1, y2;
    const char* changed;  // which velocity is drawn anew, or ""
  };
  const Case cases[] = {
      {100, 301, 100, 150, "vx2"}, {301, 100, 100, 150, "vx1"}, {100, 300, 100, 150, ""},
      {200, 250, 100, 201, "vy2"}, {200, 250, 201, 100, "vy1"}, {200, 250, 100, 200, ""},
  };
  const Page field = Snapshot();
  for (const Case& c : cases) {
    Restore(field);
    Game.historyCount = 0;
    Place(c.x1, c.y1, c.x2, c.y2, 1);
    Game.tickDelay = 0;
    TickLine();
    const std::string changed = c.changed;
    const int16_t* velocities[] = {&Game.lineVX1, &Game.lineVX2, &Game.lineVY1, &Game.lineVY2};
    const char* names[] = {"vx1", "vx2", "vy1", "vy2"};
    for (int i = 0; i < 4; ++i) {
      if (changed == names[i]) {
        EXPECT_GE(*velocities[i], -9) << names[i];
        EXPECT_LE(*velocities[i], -4) << names[i];
      } else {
        EXPECT_EQ(*velocities[i], 1) << names[i] << " in case " << c.x1 << "," << c.x2 << "," << c.y1 << "," << c.y2;
      }
    }
    // The new velocity moves the end point in the same tick.
    if (changed == "vx2") {
      EXPECT_EQ(Game.lineX2, c.x2 + Game.lineVX2);
    }
    if (changed == "vy1") {
      EXPECT_EQ(Game.lineY1, c.y1 + Game.lineVY1);
    }
  }
}

TEST_F(BouncingLine, BouncesOnlyAtTheOnePixelAVelocityStepAhead) {
  // A blue line three pixels wide across the path of end point 1, and a wall right of end point 2.
  SetFillStyle(SolidFill, Blue);
  Bar(200, 30, 202, 321);
  Bar(406, 30, 408, 321);
  Place(194, 150, 400, 160, 0);
  Game.lineVX1 = 5;
  Game.lineVX2 = 4;
  Game.tickDelay = 0;
  TickLine();  // end point 1 to 199, and 204 beyond the blue line is red: no bounce
  EXPECT_EQ(Game.lineX1, 199);
  EXPECT_EQ(Game.lineVX1, 5);
  EXPECT_EQ(Game.lineVX2, -4) << "408 is blue";
  TickLine();  // jumped the line
  EXPECT_EQ(Game.lineX1, 204);
  EXPECT_EQ(Game.lineVX1, 5);
  // A velocity of 0 tests the end point's own pixel and stays 0: the coordinate stays put.
  EXPECT_EQ(Game.lineY1, 150);
  EXPECT_EQ(Game.lineVY1, 0);
}

TEST_F(BouncingLine, KeepsFourteenSegmentsAndNeverMagenta) {
  Game.tickDelay = 0;
  Game.historyCount = 0;
  Place(300, 100, 360, 140, 3);
  Game.lineVY2 = -2;
  const Page field = Snapshot();
  for (int tick = 1; tick <= 15; ++tick) {
    TickLine();
    EXPECT_EQ(Game.historyCount, tick < 15 ? tick : 14);
  }
  // The fourteen segments left are all that is on the screen: drawn once more, they leave the field.
  SetLineStyle(SolidLn, 0, 2);
  for (int i = 1; i <= Game.historyCount; ++i) {
    SetColor(Game.historyColor[i]);
    Line(Game.historyX1[i], Game.historyY1[i], Game.historyX2[i], Game.historyY2[i]);
  }
  EXPECT_EQ(Snapshot(), field);

  std::set<int> colours;
  for (int tick = 0; tick < 2000; ++tick) {
    TickLine();
    colours.insert(Game.lineColor);
  }
  EXPECT_EQ(colours.count(Magenta), 0u);
  EXPECT_EQ(colours.size(), 15u);
}

// Probes on the red field, with XOR lines of the given colours drawn over probe 1's first pixel.
TEST_F(BouncingLine, ProbesSeeAnyColourButRedAndBlue) {
  struct Case {
    std::vector<int> colours;
    bool hit;
  };
  const Case cases[] = {
      {{}, false}, {{Black}, false}, {{Cyan}, true}, {{Cyan, Cyan}, false}, {{Cyan, Green}, true},
      {{Green, LightGray}, false},  // 2 XOR 7 = 5 shows blue over red: passes for border
  };
  for (const Case& c : cases) {
    const Page field = Snapshot();
    Game.hitFlag = false;
    Game.hitX = Game.hitY = 0;
    Game.probeCount = 1;
    Game.probes[1] = {200, 150, 200, 151};
    SetWriteMode(XORPut);
    SetLineStyle(SolidLn, 0, 2);
    for (const int colour : c.colours) {
      SetColor(colour);
      Line(190, 150, 210, 150);
    }
    TestProbes();
    EXPECT_EQ(Game.hitFlag, c.hit) << c.colours.size();
    if (c.hit) {
      EXPECT_EQ(Game.hitX, 200);
    }
    Restore(field);
  }
}

TEST_F(BouncingLine, TheLastProbeHitSetsTheHitPointAndAHitStays) {
  Game.probeCount = 3;
  Game.probes[1] = {100, 100, 100, 101};
  Game.probes[2] = {200, 200, 201, 200};
  Game.probes[3] = {300, 300, 300, 301};
  Pixel(100, 101) = Green;
  Pixel(201, 200) = Yellow;
  TestProbes();
  EXPECT_TRUE(Game.hitFlag);
  EXPECT_EQ(Game.hitX, 200);
  EXPECT_EQ(Game.hitY, 200);
  Pixel(100, 101) = Red;
  Pixel(201, 200) = Blue;
  TestProbes();
  EXPECT_TRUE(Game.hitFlag) << "only a capture or a reset clears it";
}

TEST_F(BouncingLine, AProbeLaidOnAColouredPixelHitsInTheSameTick) {
  Place(500, 100, 560, 120, 0);
  Game.tickDelay = 0;
  Game.playerX = 200;
  Game.playerY = 150;
  Game.dirX = 0;
  Game.dirY = -3;
  Game.stepsOnRed = Game.nextProbeStep = 4;
  Pixel(203, 151) = LightGreen;
  TickLine();
  EXPECT_EQ(Game.probeCount, 1);
  EXPECT_EQ(Game.nextProbeStep, 5);
  const TrailProbe probe = Game.probes[1];
  EXPECT_EQ((std::vector<int>{probe.x1, probe.y1, probe.x2, probe.y2}), (std::vector<int>{203, 150, 203, 151}));
  EXPECT_TRUE(Game.hitFlag);
  EXPECT_EQ(Game.hitX, 203);
  EXPECT_EQ(Game.hitY, 150);

  // A horizontal run lays its probe below the trail.
  Game.dirX = 4;
  Game.dirY = 0;
  Game.stepsOnRed = 5;
  TickLine();
  const TrailProbe below = Game.probes[2];
  EXPECT_EQ((std::vector<int>{below.x1, below.y1, below.x2, below.y2}), (std::vector<int>{200, 153, 201, 153}));
}

// A laid probe keeps where its pixels lie on the page; whatever is written to it afterwards, or a viewport
// moved off the corner, is still read by the coordinates.
TEST_F(BouncingLine, ALaidProbeIsReadByItsCoordinatesAfterAnyWrite) {
  struct Case {
    const char* what;
    void (*change)(TrailProbe&);
    int16_t hitX, hitY;
  };
  const Case cases[] = {
      {"as laid", [](TrailProbe&) {}, 0, 0},
      {"x1 written", [](TrailProbe& p) { p.x1 = 300; }, 300, 150},
      {"y1 written", [](TrailProbe& p) { p.y1 = 200; }, 200, 200},
      {"x2 and y2 written", [](TrailProbe& p) { p.x2 = 300, p.y2 = 200; }, 200, 150},
      {"moved off the screen", [](TrailProbe& p) { p.x1 = -1, p.x2 = -1; }, -1, 150},
  };
  Pixel(300, 150) = Green;
  Pixel(200, 200) = Green;
  Pixel(300, 200) = Green;
  for (const Case& c : cases) {
    Game.hitFlag = false;
    Game.hitX = Game.hitY = 0;
    Game.probeCount = 1;
    Game.probes[1] = {200, 150, 200, 151};
    PlaceProbe(Game.probes[1]);
    c.change(Game.probes[1]);
    TestProbes();
    EXPECT_EQ(Game.hitFlag, c.hitX != 0 || c.hitY != 0) << c.what;
    EXPECT_EQ(Game.hitX, c.hitX) << c.what;
    EXPECT_EQ(Game.hitY, c.hitY) << c.what;
  }

  // With the origin moved down 50 rows, the probe's coordinates reach the pixel 50 rows further down.
  Game.hitFlag = false;
  Game.probes[1] = {300, 150, 300, 151};
  Pixel(300, 150) = Red;
  PlaceProbe(Game.probes[1]);
  SetViewPort(0, 50, GetMaxX(), GetMaxY(), false);
  TestProbes();
  EXPECT_TRUE(Game.hitFlag) << "the pixel at (300, 200) of the screen";
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), false);
}

// Where two of the line's segments cross, their colours meet in XOR: 2 and 7 show blue over the red field
// and red over the blue band. Beneath the line the page is what it was, and it is left as it was.
TEST_F(BouncingLine, BeneathTheLineThePageIsWhatItWas) {
  const auto segment = [](int i, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    Game.historyX1[i] = x1, Game.historyY1[i] = y1, Game.historyX2[i] = x2, Game.historyY2[i] = y2;
    Game.historyColor[i] = colour;
  };
  Game.historyCount = 4;
  segment(1, 100, 100, 200, 100, 2);  // across the field
  segment(2, 150, 50, 150, 150, 7);   // crossing it at (150, 100)
  segment(3, 100, 20, 200, 20, 2);    // across the top band
  segment(4, 150, 10, 150, 25, 7);    // crossing it at (150, 20)
  DrawLineTail();
  const Page shown = Snapshot();
  struct Case {
    int x, y, shows, beneath;
  };
  for (const Case c : {Case{150, 100, Blue, Red}, Case{150, 20, Red, Blue}, Case{120, 100, Red ^ 2, Red},
                       Case{150, 60, Red ^ 7, Red}, Case{300, 200, Red, Red}, Case{300, 20, Blue, Blue}}) {
    EXPECT_EQ(GetPixel(c.x, c.y), c.shows) << c.x << ", " << c.y;
    EXPECT_EQ(PixelBeneathLine(c.x, c.y), c.beneath) << c.x << ", " << c.y;
  }
  EXPECT_TRUE(Snapshot() == shown) << "the line is back on the page";
}

}  // namespace
}  // namespace zelmor::play_test

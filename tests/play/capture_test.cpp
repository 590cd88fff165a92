// The capture: which side of a cut is filled for each shape of trail, the percentage from the sample grid,
// the score and the strict high score, the level thresholds, and the number texts of the status bar.
#include "play_fixture.h"
#include "shell/number_texts.h"

namespace zelmor::play_test {
namespace {

using Capture = PlayTest;

struct Vertex {
  int16_t x, y;
};

// The cut as the movement loop leaves it for the capture: its vertices recorded, the marker on the last,
// the line's tail empty and the write mode XOR.
void CaptureCut(const std::vector<Vertex>& vertices) {
  Game.historyCount = 0;
  Game.trailCount = 0;
  for (size_t i = 0; i + 1 < vertices.size(); ++i) AddTrailVertex(vertices[i].x, vertices[i].y);
  Game.playerX = vertices.back().x;
  Game.playerY = vertices.back().y;
  Game.stepsOnRed = 20;
  SetWriteMode(XORPut);
  CaptureArea();
}

struct SeedCase {
  const char* shape;
  std::vector<Vertex> vertices;
  std::vector<Vertex> filled, open;
};

TEST_F(Capture, EachShapeOfCutFillsThePartItCutsOff) {
  const SeedCase cases[] = {
      // A vertical straight cut left of the middle on an empty field fills left, right of it fills right.
      {"vertical at 200", {{200, 27}, {200, 324}}, {{100, 150}}, {{400, 150}}},
      {"vertical at 440", {{440, 27}, {440, 324}}, {{500, 150}}, {{300, 150}}},
      // Down the middle the counts cannot choose: one whole side is filled, not the seed pixel alone.
      {"vertical at 320", {{320, 324}, {320, 27}}, {{100, 150}, {300, 300}}, {{340, 150}}},
      {"horizontal at 99", {{36, 99}, {604, 99}}, {{300, 50}}, {{300, 200}}},
      {"horizontal at 201", {{604, 201}, {36, 201}}, {{300, 250}}, {{300, 100}}},
      // The L: 4 pixels from the end vertex toward the start, inside the corner it closes off.
      {"L", {{36, 99}, {200, 99}, {200, 324}}, {{100, 200}}, {{100, 50}, {400, 200}}},
      // Four vertices with ends far apart in y: beside the last leg, half way along it, at (296, 237).
      {"four", {{100, 27}, {100, 150}, {300, 150}, {300, 324}}, {{296, 237}, {200, 250}, {60, 60}},
       {{200, 100}, {500, 100}}},
      {"five", {{36, 99}, {100, 99}, {100, 150}, {200, 150}, {200, 324}}, {{150, 200}, {60, 200}},
       {{150, 120}, {400, 200}}},
      // Six vertices: a pocket against the left band.
      {"six", {{36, 99}, {100, 99}, {100, 150}, {200, 150}, {200, 201}, {36, 201}}, {{60, 180}, {150, 180}},
       {{150, 120}, {400, 300}, {60, 60}}},
      // Eight: a zigzag hanging from the top band closes off the pockets above its lower legs.
      {"eight",
       {{100, 27}, {100, 201}, {140, 201}, {140, 99}, {180, 99}, {180, 201}, {220, 201}, {220, 27}},
       {{120, 150}, {200, 150}, {160, 60}},
       {{160, 150}, {400, 300}, {60, 60}}},
      // Eight with a one-step hook (right, a step down, left back beside the leg): the far side lies on
      // both sides of the hook's legs; the part cut off is the smaller one, left of the trail, about 30 %.
      {"eight with a hook",
       {{320, 324}, {320, 294}, {400, 294}, {400, 297}, {368, 297}, {368, 267}, {176, 267}, {176, 27}},
       {{100, 150}, {250, 300}, {340, 280}},
       {{340, 310}, {500, 150}, {200, 100}}},
  };
  const Page field = Snapshot();
  for (const SeedCase& c : cases) {
    Restore(field);
    Game.PercentCleared = 0;
    CaptureCut(c.vertices);
    for (const Vertex v : c.filled) {
      EXPECT_NE(Pixel(v.x, v.y), Red) << c.shape << ": (" << v.x << ", " << v.y << ") filled";
      EXPECT_NE(Pixel(v.x, v.y), Blue) << c.shape << ": (" << v.x << ", " << v.y << ") filled";
    }
    for (const Vertex v : c.open) EXPECT_EQ(Pixel(v.x, v.y), Red) << c.shape << ": (" << v.x << ", " << v.y << ")";
    EXPECT_EQ(Game.trailCount, 0) << c.shape;
  }
}

// Straight up the middle of an even field the side counts cannot choose: the fill takes the side without
// the bouncing line; where the line lies across the cut, the smaller side, and on equal sides the left.
TEST_F(Capture, DownTheMiddleTheSideWithoutTheLineIsFilled) {
  struct Case {
    const char* line;
    int16_t x1, y1, x2, y2;
    bool leftFilled;
  };
  const Case cases[] = {
      {"on the left", 100, 100, 150, 160, false},
      {"on the right", 400, 200, 560, 250, true},
      {"across the cut", 300, 100, 340, 120, true},
  };
  const Page field = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Restore(field);
    ParkLine(c.x1, c.y1, c.x2, c.y2);
    CaptureCut({{320, 324}, {320, 27}});
    EXPECT_EQ(Pixel(100, 150) != Red, c.leftFilled);
    EXPECT_EQ(Pixel(540, 150) != Red, !c.leftFilled);
  }
}

// The first cut straight up from the start on many seeds, stopped just after its capture: the line is
// on the side still open, whichever way it had gone.
TEST_F(Capture, TheFirstCutUpTheMiddleLeavesTheLineItsSide) {
  int survived = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    SetUp();
    SetRandomSeed(seed, true);
    ResetMarker();
    Run("Up", 1000, 132);  // 100 steps up to the top band (the capture on the last) and two on the band
    if (Game.hitFlag || Game.lives != 6) continue;  // the line touched the trail
    ++survived;
    ASSERT_GE(Game.PercentCleared, 50);
    const Page page = Snapshot();
    DrawLineTail();
    EXPECT_EQ(Pixel(Game.lineX1, Game.lineY1), Red);
    EXPECT_EQ(Pixel(Game.lineX2, Game.lineY2), Red);
    Restore(page);
  }
  EXPECT_GE(survived, 5);
}

TEST_F(Capture, StraightCutsFillTheSideWhereMoreIsClaimed) {
  const Page field = Snapshot();
  // Claimed ground right of x 400 on its scan row: the cut there fills right, although it lies left of
  // nothing in particular; above a horizontal cut at 201, the same sends the fill up.
  SetFillStyle(SolidFill, Green);
  Bar(420, 170, 470, 180);
  CaptureCut({{400, 27}, {400, 324}});
  EXPECT_NE(Pixel(550, 300), Red);
  EXPECT_EQ(Pixel(100, 150), Red);

  Restore(field);
  Bar(310, 170, 330, 190);
  CaptureCut({{36, 201}, {604, 201}});
  EXPECT_NE(Pixel(100, 100), Red);
  EXPECT_EQ(Pixel(100, 250), Red);
}

TEST_F(Capture, ScoresThePercentOfSamplePointsThatAreNotRed) {
  Game.LevelBaseScore = 2000;
  CaptureCut({{200, 27}, {200, 324}});
  EXPECT_EQ(Game.PercentCleared, PercentOfSamples(ClaimedSamples(false)));
  EXPECT_EQ(Game.Score, Game.PercentCleared * 10 + 2000);
  EXPECT_EQ(Game.HighScore, Game.Score);
  EXPECT_EQ(Game.percentText, RealText(Game.PercentCleared).view().substr(0, 2));
  EXPECT_EQ(Game.scoreText, RealText(Game.Score).view());
  EXPECT_EQ(Game.highScoreText, Game.scoreText.view());
  EXPECT_EQ(Game.trailCount + Game.probeCount + Game.stepsOnRed + Game.historyCount, 0);
  EXPECT_EQ(Game.nextProbeStep, 1);
}

TEST_F(Capture, AnEqualScoreLeavesTheHighScoreAlone) {
  const Page field = Snapshot();
  CaptureCut({{200, 27}, {200, 324}});
  const Real score = Game.Score;

  for (const Real before : {score, score - 1}) {
    Restore(field);
    Game.HighScore = before;
    Game.highScoreText = "old";
    Game.PercentCleared = 0;
    CaptureCut({{200, 27}, {200, 324}});
    EXPECT_EQ(Game.Score, score);
    if (before == score) {
      EXPECT_EQ(Game.HighScore, before);
      EXPECT_EQ(Game.highScoreText, "old");
    } else {
      EXPECT_EQ(Game.HighScore, score);
      EXPECT_EQ(Game.highScoreText, RealText(score).view());
    }
  }
}

// The same cut again claims nothing new: the percentage and the score stay, but both are erased and drawn
// again (here over bands painted blue where they stood).
TEST_F(Capture, ACaptureThatClaimsNothingNewStillRedrawsScoreAndPercentage) {
  CaptureCut({{200, 27}, {200, 324}});
  const Real percent = Game.PercentCleared;
  const Page shown = Snapshot();
  SetFillStyle(SolidFill, Blue);
  Bar(472, 328, 499, 349);
  Bar(555, 0, 639, 16);
  CaptureCut({{200, 27}, {200, 324}});
  EXPECT_EQ(Game.PercentCleared, percent);
  EXPECT_EQ(Game.Score, percent * 10);
  int white = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool numbers = (x >= 472 && x <= 499 && y >= 328) || (x >= 555 && y <= 16);
      if (!numbers) continue;
      ASSERT_EQ(Pixel(x, y), shown[y * kScreenWidth + x]) << x << "," << y;
      white += Pixel(x, y) == White ? 1 : 0;
    }
  }
  EXPECT_GT(white, 20) << "both numbers stand there";
}

// With sound on, seven rising tones of 40 ms each, and only then the fill.
TEST_F(Capture, WithSoundTheSweepPlaysBeforeTheFill) {
  struct Watch final : Backend {
    int64_t now = 0;
    std::vector<bool> fieldStillRed;  // at the end of each wait
    int64_t NowMicros() override { return now; }
    void WaitUntil(int64_t deadline) override {
      now = std::max(now, deadline);
      fieldStillRed.push_back(Pixel(100, 150) == Red);
    }
    void PollInput() override {}
    void WaitForKey() override {}
  } watch;
  InstallBackend(&watch);
  Game.SoundOff = false;
  TheMachine().speakerTimeline.clear();
  CaptureCut({{200, 27}, {200, 324}});
  InstallBackend(nullptr);

  const std::vector<SpeakerEdge>& timeline = TheMachine().speakerTimeline;
  ASSERT_EQ(timeline.size(), 8u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(timeline[i].hz, 120 + 60 * i);
    EXPECT_EQ(timeline[i].micros, 40000 * i);
  }
  EXPECT_EQ(timeline[7].hz, 0);
  EXPECT_EQ(timeline[7].micros, 280000);
  EXPECT_EQ(watch.fieldStillRed, std::vector<bool>(7, true));
  EXPECT_NE(Pixel(100, 150), Red) << "filled after the sweep";
}

TEST_F(Capture, ThePercentageAndTheLevelThresholds) {
  EXPECT_EQ(PercentOfSamples(0), 0);
  EXPECT_EQ(PercentOfSamples(1993), 65);
  EXPECT_EQ(PercentOfSamples(1994), 66);
  EXPECT_EQ(PercentOfSamples(3190), 105);

  struct Case {
    int16_t level;
    Real percent;
    bool complete;
  };
  const Case cases[] = {{1, 65, false}, {1, 66, true}, {2, 60, false}, {2, 61, true}, {3, 55, false},
                        {3, 56, true},  {4, 50, false}, {4, 51, true}, {10, 50, false}, {10, 51, true},
                        {2, 66, true},  {1, 61, false}};
  for (const Case c : cases) {
    Game.level = c.level;
    Game.PercentCleared = c.percent;
    EXPECT_EQ(IsLevelComplete(), c.complete) << "level " << c.level << " at " << c.percent;
  }
}

TEST(NumberTexts, RoundToWidthTwoAndAreCutToTheirText) {
  struct Case {
    Real value;
    const char* text;
  };
  for (const Case c : {Case{7, " 7"}, Case{0, " 0"}, Case{65, "65"}, Case{2.5, " 3"}, Case{-0.4, " 0"},
                       Case{1234.5, "1235"}, Case{-3, "-3"}}) {
    EXPECT_EQ(RealText(c.value), c.text) << c.value;
  }
  ShortString<2> percent;
  percent = RealText(105);
  EXPECT_EQ(percent, "10");
  ShortString<5> score;
  score = RealText(123456);
  EXPECT_EQ(score, "12345");
  EXPECT_EQ(IntText(-1), "-1");
  EXPECT_EQ(IntText(12), "12");
}

}  // namespace
}  // namespace zelmor::play_test

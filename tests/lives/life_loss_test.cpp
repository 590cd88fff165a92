// The life loss on a field set up by hand: the field after the loss against the field before the cut, the
// ring, the tones and waits, and the lives number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lives_fixture.h"
#include "platform/graphics/graph.h"
#include "platform/dos/program_end.h"
#include "play/life_loss.h"
#include "shell/game_state.h"

namespace zelmor::lives_test {
namespace {

using LifeLoss = LivesTest;

struct Cut {
  const char* name;
  std::function<void()> field;  // drawn before the cut begins (earlier captures)
  std::function<void()> lay;    // the cut, the bouncing line over it and the hit
};

TEST_F(LifeLoss, TheFieldShowsNoTraceOfTheCut) {
  const auto probeHit = [](int x, int y) {
    Game.hitFlag = true;
    Game.hitX = static_cast<int16_t>(x);
    Game.hitY = static_cast<int16_t>(y);
  };
  const auto reversal = [this] {
    Run(-Game.dirX, -Game.dirY, 0);
    Game.hitFlag = true;
  };
  const Cut cuts[] = {
      {"straight up from the bottom band, the line across the trail, a probe hit", [] {},
       [&] {
         Run(0, -3, 40);
         LineSegment(250, 250, 400, 262, LightBlue);
         LineSegment(300, 100, 340, 300, Cyan);
         LineSegment(200, 210, 500, 205, LightRed);
         probeHit(323, 300);
       }},
      {"up the left edge and along the top: the ring reaches the bands and past the screen's edge", [] {},
       [&] {
         Run(-4, 0, 69);
         Run(0, -3, 97);
         Run(4, 0, 10);
         LineSegment(41, 31, 120, 80, Yellow);
         probeHit(47, 36);
       }},
      {"a reversal on red: the ring around the marker", [] {},
       [&] {
         Run(0, -3, 30);
         LineSegment(310, 200, 330, 310, White);
         reversal();
       }},
      {"from the blue line of an earlier capture, with two turns",
       [this] { BlueLine(40, 201, 600, 201); },
       [&] {
         Run(-4, 0, 71);
         Run(0, -3, 42);
         Run(4, 0, 41);
         Run(0, -3, 20);
         Run(4, 0, 15);
         Run(0, 3, 10);
         LineSegment(180, 150, 280, 170, DarkGray);
         LineSegment(255, 120, 265, 190, LightGreen);
         probeHit(263, 160);
       }},
      {"a reversal before the first counted step, with an old cut's corners in the Trail",
       [this] { BlueLine(40, 315, 600, 315); },
       [&] {
         // Two steps beyond the red strip between the blue line and the band lies blue: no step counts.
         Game.trailX[1] = 100, Game.trailY[1] = 100, Game.trailX[2] = 200, Game.trailY[2] = 150;
         Run(0, -3, 2);
         ASSERT_EQ(Game.colorAhead, Red);
         ASSERT_EQ(Game.stepsOnRed, 0);
         reversal();
       }},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    NewCase();
    cut.field();
    const Frame before = TakeFrame();
    cut.lay();
    ASSERT_NE(before, TakeFrame()) << "the cut shows";

    LoseLife();
    EXPECT_EQ(CountDifferences(before, TakeFrame(), kLivesValueBox), 0);
    EXPECT_EQ(Game.lives, 5);
    EXPECT_EQ(Game.historyCount, 0);
    EXPECT_EQ(Game.trailCount, 0);
    EXPECT_FALSE(Game.hitFlag);
    EXPECT_EQ(TheMachine().graph.writeMode, WriteMode::Xor);
    const Frame after = TakeFrame();
    EXPECT_EQ(CountDifferencesInside(NewGameFrame("5"), after, kLivesValueBox), 0) << "the lives number";
  }
}

// Each rectangle is four XOR lines sharing their corners, so the corners come out unchanged.
std::vector<uint8_t> RingPixels(int cx, int cy) {
  std::vector<uint8_t> ring(kScreenWidth * kScreenHeight, 0);
  const auto flip = [&](int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) ring[y * kScreenWidth + x] ^= 1;
  };
  for (int i = 1; i <= 12; ++i) {
    const int x0 = cx - 4 * i, x1 = cx + 4 * i, y0 = cy - 3 * i, y1 = cy + 3 * i;
    for (int x = x0; x <= x1; ++x) flip(x, y0), flip(x, y1);
    for (int y = y0; y <= y1; ++y) flip(x0, y), flip(x1, y);
  }
  return ring;
}

TEST_F(LifeLoss, TheRingIsTwelveRedXorRectanglesAroundTheHitPoint) {
  struct Case {
    const char* name;
    bool probe;
    int cx, cy;  // where the ring stands
  } cases[] = {
      {"a probe hit near the corner of the field", true, 47, 36},
      {"a reversal: the ring around the marker", false, 44, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    Run(-4, 0, 69);
    Run(0, -3, 97);
    if (c.probe) {
      Game.hitX = static_cast<int16_t>(c.cx);
      Game.hitY = static_cast<int16_t>(c.cy);
    } else {
      Run(0, 3, 0);
    }
    Game.hitFlag = true;
    // The last falling tone ends just before the ring is drawn; the ring stands through the next wait.
    Frame beforeRing, ring;
    int waitsSeen = 0;
    clock_.onWait = [&](const Wait&) {
      if (++waitsSeen == 9) beforeRing = TakeFrame();
      if (waitsSeen == 10) ring = TakeFrame();
    };
    LoseLife();
    clock_.onWait = nullptr;
    ASSERT_EQ(waitsSeen, 10);
    const std::vector<uint8_t> expected = RingPixels(c.cx, c.cy);
    int wrong = 0, onBlue = 0;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      const int change = beforeRing[i] ^ ring[i];
      if (change != (expected[i] != 0 ? Red : 0) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << i % kScreenWidth << "," << i / kScreenWidth << " changed by " << change;
      }
      onBlue += expected[i] != 0 && ring[i] == Magenta ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(onBlue, 100) << "the ring shows magenta on the blue bands";
  }
}

TEST_F(LifeLoss, TonesAndWaitsFollowTheSoundSwitchAndTheCalibration) {
  struct Case {
    bool soundOff;
    int16_t factor;
    int toneMs, ringMs;  // 0: no such wait
  } cases[] = {{false, 1, 40, 100}, {true, 1, 0, 100}, {false, 3, 120, 300}, {true, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SoundOff " << c.soundOff << ", factor " << c.factor);
    NewCase();
    Game.SoundOff = c.soundOff;
    Game.CalibrationFactor = c.factor;
    Run(0, -3, 20);
    Game.hitFlag = true;
    const int64_t start = clock_.now;
    LoseLife();

    std::vector<int64_t> expectedWaits;
    std::vector<Tone> tones;
    if (!c.soundOff) {
      for (int hz = 580; hz > 60; hz -= 60) {
        tones.push_back({hz, c.toneMs});
        expectedWaits.push_back(c.toneMs);
      }
    }
    if (c.ringMs > 0) expectedWaits.push_back(c.ringMs);
    EXPECT_EQ(WaitsMs(clock_.waits), expectedWaits);
    ExpectTimeline(ToneEdges(start, tones));
  }
}

TEST_F(LifeLoss, TheLivesNumberCountsDownAndMinusOneOpensTheMenu) {
  struct Case {
    int16_t lives;
    const char* shown;
    bool menu;
  } cases[] = {{6, "5", false}, {12, "11", false}, {10, "9", false}, {1, "0", false}, {0, "-1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    NewCase(c.lives);
    // With sound the menu sweeps its tones before it draws its panel, so "-1" is in view while they sound.
    Game.SoundOff = !c.menu;
    Run(0, -3, 20);
    Game.hitFlag = true;
    // What the status bar shows at the end of the first wait after the ring's (the menu's first tone).
    clock_.untilMicros = clock_.now + 10'000'000;
    Frame menuOpening;
    std::string shownThen;
    clock_.onWait = [&](const Wait&) {
      const std::size_t n = clock_.waits.size();
      if (menuOpening.empty() && n >= 2 && clock_.waits[n - 2].micros == 100'000) {
        menuOpening = TakeFrame();
        shownThen = std::string(Game.livesText.view());
      }
    };
    bool returned = false;
    try {
      LoseLife();
      returned = true;
    } catch (const ProgramEnd&) {
    }
    clock_.onWait = nullptr;
    EXPECT_EQ(returned, !c.menu) << "the menu ended the run here: no answer came";
    EXPECT_EQ(Game.lives, c.lives - 1);
    if (c.menu) {
      EXPECT_EQ(shownThen, c.shown);
      ASSERT_FALSE(menuOpening.empty());
      EXPECT_EQ(CountDifferencesInside(NewGameFrame(c.shown), menuOpening, kLivesValueBox), 0);
    } else {
      EXPECT_EQ(Game.livesText, c.shown);
      EXPECT_EQ(clock_.waits.size(), 1u) << "only the ring's wait";
      const Frame after = TakeFrame();
      EXPECT_EQ(CountDifferencesInside(NewGameFrame(c.shown), after, kLivesValueBox), 0);
    }
  }
}

}  // namespace
}  // namespace zelmor::lives_test

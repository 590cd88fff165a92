// The wipe-in frames, shadowed text and the status bar on the graphics page.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "gfx/frames.h"
#include "platform/pc/backend.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

// A clock that moves 1 ms with every paced frame, noting each frame's viewport origin.
class FrameClock final : public Backend {
 public:
  // Time stands still between reads and moves only through WaitUntil and PacedFrame, so the test
  // knows to the microsecond when each speaker edge must fall.
  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t deadline) override { if (deadline > now) now = deadline; }
  void PollInput() override {}
  void WaitForKey() override {}
  void PacedFrame() override {
    // The origin is taken while the frame is being paced, so code that put the viewport back
    // before pacing would be noted here as 0.
    origins.push_back(TheMachine().graph.viewY1);
    // The size is 1 only on the first call, so later frames do not overwrite the copy.
    if (origins.size() == 1) std::memcpy(firstFrame, TheMachine().framebuffer, sizeof firstFrame);
    now += 1000;
  }
  int64_t now = 0;
  std::vector<int> origins;
  uint8_t firstFrame[kScreenWidth * kScreenHeight] = {};
};

// The bounds are inclusive: x 40 and x 600 are red, x 39 and x 601 blue.
int PlayfieldColour(int x, int y) { return x >= 40 && x <= 600 && y >= 30 && y <= 321 ? Red : Blue; }

// The panel is tested first, then its shadow, an L made of a strip at the right and one below. The
// pixel 560,245 lies in both strips and is black; 115,245 is blue, because the shadow starts at x
// 120.
int MenuColour(int x, int y) {
  if (x >= 110 && x <= 555 && y >= 80 && y <= 240) return Red;
  if ((x >= 556 && x <= 570 && y >= 90 && y <= 250) || (x >= 120 && x <= 570 && y >= 241 && y <= 250)) return Black;
  return Blue;
}

// Counts every mismatch on the page but reports only the first five, so that a wholly wrong
// picture does not flood the log.
template <typename Expected>
int CountWrongPixels(Expected expected) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelOf(x, y) != expected(x, y) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{PixelOf(x, y)} << " not " << expected(x, y);
      }
    }
  }
  return wrong;
}

class Frames : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallBackend(&clock_);
    SetGraphMode(VGAMed);
    // An old picture for the frames to rise over.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // Blocks 7 wide and 5 high run through all 16 colours, so a patch that a frame fails to
        // cover stands out. At 100,50 the colour is (14 + 10) % 16 = 8.
        TheMachine().framebuffer[y * kScreenWidth + x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
      }
    }
    std::memcpy(old_, TheMachine().framebuffer, sizeof old_);
  }

  // A frame moves the viewport while it rises and must put back the whole 640 by 350 page with
  // clipping off, or later drawing would land shifted.
  void ExpectFullViewport() {
    const GraphState& g = TheMachine().graph;
    EXPECT_EQ(g.viewX1, 0);
    EXPECT_EQ(g.viewY1, 0);
    EXPECT_EQ(g.viewX2, 639);
    EXPECT_EQ(g.viewY2, 349);
    EXPECT_FALSE(g.viewClip);
  }

  // The origins run from 300 down to 0 in steps of 10, which makes 31 frames.
  void ExpectOrigins() {
    std::vector<int> expected;
    for (int top = 300; top >= 0; top -= 10) expected.push_back(top);
    EXPECT_EQ(clock_.origins, expected);
  }

  // The tones: 120 Hz falling by 4 Hz a frame, one frame each; the 20 Hz tone lasts `last20HzFrames`.
  void ExpectTones(int64_t start, int last20HzFrames) {
    std::vector<std::pair<int64_t, int>> expected;
    // The 26 tones start 1 ms apart: i = 30 gives 120 Hz at 0 ms, i = 5 gives 20 Hz at 25 ms.
    for (int i = 30; i >= 5; --i) expected.emplace_back(start + (30 - i) * 1000, 4 * i);
    expected.emplace_back(start + (25 + last20HzFrames) * 1000, 0);
    std::vector<std::pair<int64_t, int>> edges;
    // The whole timeline is compared, so one extra edge, such as a silence between two tones,
    // fails the test.
    for (const SpeakerEdge& e : TheMachine().speakerTimeline) edges.emplace_back(e.micros, e.hz);
    EXPECT_EQ(edges, expected);
  }

  FrameClock clock_;
  uint8_t old_[kScreenWidth * kScreenHeight] = {};
};

TEST_F(Frames, PlayfieldRisesOverTheOldScreenAndCoversItAll) {
  DrawPlayfieldFrame();
  EXPECT_EQ(CountWrongPixels(PlayfieldColour), 0);
  ExpectFullViewport();
  ExpectOrigins();
  // The first frame drew below y 300 only, the field's picture shifted down by 300.
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // With the origin at 300, screen row 330 shows the picture's row 30, the first with red in
      // it. Rows above 300 must still hold the old pattern.
      const int want = y < 300 ? old_[y * kScreenWidth + x] : PlayfieldColour(x, y - 300);
      wrong += clock_.firstFrame[y * kScreenWidth + x] != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Frames, PlayfieldToneRunsOnAndStopsAfterTheLastFrame) {
  DrawPlayfieldFrame();
  // The 20 Hz tone starts with the 26th of 31 frames and sounds through the last five as well, so
  // silence comes at 25 + 6 = 31 ms.
  ExpectTones(0, 6);
  EXPECT_EQ(TheMachine().speakerHz, 0);
}

TEST_F(Frames, MenuPanelOverTheGameLeavesOnlyPanelShadowAndSurround) {
  DrawPlayfieldFrame();
  DrawMenuFrame();
  // The red field drawn before must be gone too: 50,50 was red and has to end up blue.
  EXPECT_EQ(CountWrongPixels(MenuColour), 0);
  ExpectFullViewport();
}

TEST_F(Frames, MenuFrameSilencesEachFrame) {
  DrawMenuFrame();
  ExpectOrigins();
  // Each frame's tone stops after it; the next one starts at the same moment, so only the final
  // silence shows, one frame after the 20 Hz tone began.
  ExpectTones(0, 1);
  EXPECT_EQ(TheMachine().speakerHz, 0);
}

TEST_F(Frames, ShadowTextIsTheTextOverABlackCopyOneDownTwoRight) {
  // The glyphs of the text alone, as the font draws them.
  SetGraphMode(VGAMed);
  SetTextStyle(TriplexFont, HorizDir, 2);
  SetColor(White);
  OutTextXY(100, 100, "Zelmor 42");
  std::vector<uint8_t> glyph(TheMachine().framebuffer, TheMachine().framebuffer + kScreenWidth * kScreenHeight);
  int lit = 0;
  for (uint8_t p : glyph) lit += p != 0;
  // With no glyph pixels the expected picture would be plain blue, and a DrawShadowText that drew
  // nothing would pass.
  ASSERT_GT(lit, 0) << "the font draws nothing";

  SetGraphMode(VGAMed);
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 639, 349);
  DrawShadowText(100, 100, Yellow, TriplexFont, 2, "Zelmor 42");
  // The shadow lookup asks for x - 2 and y - 1, which are negative at the left and top edges.
  // Without the check it would read the end of the row above, or before the vector.
  const auto on = [&](int x, int y) { return x >= 0 && y >= 0 && glyph[y * kScreenWidth + x] != 0; };
  // Yellow is tested before black, because the text covers its shadow where they overlap. A lit
  // pixel at 100,110 casts black on 102,111 unless the text is lit there as well.
  const auto expected = [&](int x, int y) { return on(x, y) ? Yellow : on(x - 2, y - 1) ? Black : Blue; };
  EXPECT_EQ(CountWrongPixels(expected), 0);
  const GraphState& g = TheMachine().graph;
  EXPECT_EQ(g.font, TriplexFont);
  EXPECT_EQ(g.direction, HorizDir);
  EXPECT_EQ(g.charSize, 2);
  EXPECT_EQ(g.color, Yellow);
}

TEST_F(Frames, StatusBarStaysOnTheBlueBands) {
  Game.PlayerName = "Maximilian Wolf";  // the longest name there can be
  Game.speedText = "-9";
  Game.livesText = "12";
  Game.levelText = "10";
  Game.highScoreText = "99999";
  DrawPlayfieldFrame();
  DrawStatusBar();
  int onField = 0, offBand = 0, white = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = PixelOf(x, y);
      if (PlayfieldColour(x, y) == Red) {
        onField += p != Red;
      } else {
        // Black is allowed beside blue and white, since shadowed text leaves it on the bands.
        offBand += p != Blue && p != White && p != Black;
        white += p == White;
      }
    }
  }
  EXPECT_EQ(onField, 0);
  EXPECT_EQ(offBand, 0);
  // A status bar that drew nothing would satisfy both counts above.
  EXPECT_GT(white, 0);
  const GraphState& g = TheMachine().graph;
  EXPECT_EQ(g.font, TriplexFont);
  EXPECT_EQ(g.direction, HorizDir);
  EXPECT_EQ(g.charSize, 1);
  EXPECT_EQ(g.writeMode, WriteMode::Copy);
}

}  // namespace
}  // namespace zelmor::shell_test

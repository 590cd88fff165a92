#include "gfx/frames.h"

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "shell/game_state.h"

namespace zelmor {

namespace {

struct FrameBar {
  int colour;
  int x1, y1, x2, y2;
};

// Relative to the wipe's origin; bars past the screen's edge are clipped by the device.
constexpr FrameBar kPlayfieldBars[] = {
    {Blue, 0, 0, 650, 30},  {Blue, 0, 0, 40, 350},   {Blue, 600, 0, 650, 350},
    {Blue, 0, 322, 650, 350}, {Red, 40, 30, 600, 321},
};

// The black shadow bars leave 14 x 9 pixels above the right shadow to the blue of the frame before.
constexpr FrameBar kMenuBars[] = {
    {Blue, 0, 0, 650, 80},    {Blue, 0, 0, 110, 350},    {Blue, 570, 0, 650, 350},
    {Black, 555, 90, 570, 250}, {Blue, 0, 250, 650, 350}, {Blue, 0, 240, 120, 250},
    {Black, 120, 240, 570, 250}, {Red, 110, 80, 555, 240},
};

constexpr int kWipeFrames = 31;     // i = 30 down to 0
constexpr int kWipeFirstTop = 300;  // the first frame's origin; each later one 10 pixels higher
constexpr int kWipeStep = 10;
constexpr int kWipeHzPerStep = 4;   // 120 Hz falling to 0; the last five are below the speaker's floor

// Draws the picture 31 times, each time 10 pixels higher, so it rises over the old screen with a
// falling tone. The last frame leaves the viewport on the whole screen.
template <std::size_t N>
void WipeIn(const FrameBar (&bars)[N], bool silenceEachFrame) {
  int top = kWipeFirstTop;
  for (int i = kWipeFrames - 1; i >= 0; --i) {
    SetViewPort(0, top, GetMaxX(), GetMaxY(), false);
    Sound(static_cast<uint16_t>(kWipeHzPerStep * i));
    for (const FrameBar& bar : bars) {
      SetFillStyle(SolidFill, bar.colour);
      Bar(bar.x1, bar.y1, bar.x2, bar.y2);
    }
    // The frame is shown and held while its tone sounds.
    WaitRetrace();
    if (silenceEachFrame) NoSound();
    top -= kWipeStep;
  }
}

constexpr std::string_view kQuitHint = "Press ESC to Quit";

}  // namespace

void DrawShadowText(int16_t x, int16_t y, int colour, int font, int size, std::string_view text) {
  SetTextStyle(font, HorizDir, size);
  SetColor(Black);
  OutTextXY(x + 2, y + 1, text);
  SetColor(colour);
  OutTextXY(x, y, text);
}

void DrawPlayfieldFrame() {
  // The tone runs on from frame to frame and stops once, after the last.
  WipeIn(kPlayfieldBars, false);
  NoSound();
}

void DrawMenuFrame() { WipeIn(kMenuBars, true); }

void DrawStatusBar() {
  const auto shadowed = [](StatusPlace at, int font, int size, std::string_view text) {
    DrawShadowText(at.x, at.y, White, font, size, text);
  };
  const auto shadow = [](StatusPlace at, std::string_view text) {
    OutTextXY(at.x + kShadowDX, at.y + kShadowDY, text);
  };
  SetWriteMode(CopyPut);
  shadowed(kHighScoreLabelPlace, TriplexFont, 1, "HIGH SCORE :");
  shadowed(kScoreLabelPlace, TriplexFont, 1, "SCORE :");
  shadowed(kPlayerNamePlace, TriplexFont, 1, Game.PlayerName);
  shadowed(kLivesLabelPlace, SmallFont, 5, "LIVES :");
  shadowed(kLevelLabelPlace, SmallFont, 5, "LEVEL :");
  shadowed(kSpeedLabelPlace, SmallFont, 5, "SPEED :");
  shadowed(kSpeedValuePlace, SmallFont, 5, Game.speedText);
  SetColor(Black);
  shadow(kLivesValuePlace, Game.livesText);
  shadow(kLevelValuePlace, Game.levelText);
  SetColor(White);
  OutTextXY(kLivesValuePlace.x, kLivesValuePlace.y, Game.livesText);
  OutTextXY(kLevelValuePlace.x, kLevelValuePlace.y, Game.levelText);
  shadowed(kPercentLabelPlace, TriplexFont, 1, "% CLEARED");
  SetColor(Black);
  shadow(kHighScoreValuePlace, Game.highScoreText);
  SetColor(White);
  OutTextXY(kHighScoreValuePlace.x, kHighScoreValuePlace.y, Game.highScoreText);
  SetTextStyle(SmallFont, VertDir, 4);
  OutTextXY(kQuitHintLeftPlace.x, kQuitHintLeftPlace.y, kQuitHint);
  OutTextXY(kQuitHintRightPlace.x, kQuitHintRightPlace.y, kQuitHint);
  // Later callers find the status bar's Triplex in force.
  SetTextStyle(TriplexFont, HorizDir, 1);
}

}  // namespace zelmor

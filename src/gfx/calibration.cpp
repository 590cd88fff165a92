#include "gfx/calibration.h"

#include "gfx/frames.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "shell/game_state.h"
#include "shell/number_texts.h"
#include "timer/interval_timer.h"

namespace zelmor {

namespace {

struct Point {
  int16_t x, y;
};

constexpr Point kCentre{325, 160};
constexpr int kFaceRadius = 80;
// The shadow lies 10 pixels right of and 5 below the face; its fill starts inside it, off the centre.
constexpr Point kShadowCentre{335, 165};
constexpr Point kShadowSeed{328, 163};
constexpr int kCentreRadius = 3;

// The minute hand's end points, one turn clockwise from 12 o'clock, and the hour hand's two.
constexpr Point ClockMinutePoints[16] = {
    {325, 106}, {350, 110}, {372, 120}, {390, 140}, {395, 160}, {390, 180}, {372, 200}, {349, 211},
    {325, 214}, {300, 210}, {278, 200}, {260, 180}, {255, 160}, {260, 140}, {278, 120}, {298, 110},
};
constexpr Point ClockHourPoints[2] = {{325, 130}, {355, 139}};

struct Mark {
  int16_t x1, y1, x2, y2;
};
constexpr Mark kHourMarks[] = {{325, 105, 325, 115}, {325, 205, 325, 215}, {385, 160, 400, 160}, {250, 160, 265, 160}};

// The waits of the measured animation are fixed: they are what is measured.
constexpr uint16_t kHandWaitMs = 100;
constexpr int kThinLine = 2;  // drawn one pixel wide, like NormWidth

// 7.5 s is what the 64 waits of 100 ms took on the machine the game's pace was made on.
constexpr Real kReferenceSeconds = 7.5;

void DrawHand(Point end) { Line(kCentre.x, kCentre.y, end.x, end.y); }

// Every hand is drawn and taken away again by the same line in XOR mode: a light grey hand shows dark
// grey on the white face, and where the two hands cross they cancel back to white.
void TurnTheHands() {
  for (const Point hour : ClockHourPoints) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    DrawHand(hour);
    for (const Point minute : ClockMinutePoints) {
      SetLineStyle(SolidLn, 0, kThinLine);
      Delay(kHandWaitMs);
      DrawHand(minute);
      Delay(kHandWaitMs);
      DrawHand(minute);
    }
    SetLineStyle(SolidLn, 0, ThickWidth);
    DrawHand(hour);
  }
}

}  // namespace

int16_t CalibrationFactorFor(uint16_t seconds, uint16_t milli) {
  const Real measured = seconds + milli * 0.001;
  if (measured == 0) return 1;
  return static_cast<int16_t>(Round(kReferenceSeconds / measured));
}

void CalibrateSpeed() {
  SetGraphMode(Game.graphMode);
  SetWriteMode(CopyPut);
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 640, 350);

  // The shadow: dots inside a black circle, most of which the face then covers.
  SetFillStyle(CloseDotFill, LightGray);
  SetColor(Black);
  Circle(kShadowCentre.x, kShadowCentre.y, kFaceRadius);
  FloodFill(kShadowSeed.x, kShadowSeed.y, Black);

  SetFillStyle(SolidFill, White);
  SetColor(Red);
  Circle(kCentre.x, kCentre.y, kFaceRadius);
  FloodFill(kCentre.x, kCentre.y, Red);

  SetColor(Black);
  Circle(kCentre.x, kCentre.y, kCentreRadius);
  SetLineStyle(SolidLn, 0, ThickWidth);
  for (const Mark& mark : kHourMarks) Line(mark.x1, mark.y1, mark.x2, mark.y2);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(305, 180, "ZIVEV");

  DrawShadowText(220, 55, Red, TriplexFont, 2, "P L E A S E  W A I T");
  DrawShadowText(150, 240, Red, TriplexFont, 2, "C A L C U L A T I N G  S P E E D");

  SetWriteMode(XORPut);
  SetColor(LightGray);
  TimerStart();
  TurnTheHands();
  TimerStop();
  TimerRead(Game.measuredMicro, Game.measuredMilli, Game.measuredSeconds);
  Game.CalibrationFactor = CalibrationFactorFor(Game.measuredSeconds, Game.measuredMilli);

  RestoreCrtMode();
}

}  // namespace zelmor

// The graphics device: the 640x350 16-colour page and the drawing operations the game calls, with the
// guarantees play relies on when it reads pixels back (see DESIGN.md: Bresenham lines drawn once per
// pixel, XOR mode, thick lines, 4-connected flood fill, the aspect-correct circle, clipping).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/console.h"
#include "platform/pc/machine.h"

namespace zelmor {

// Drivers and modes.
constexpr int Detect = 0;
constexpr int VGA = 9;
constexpr int VGALo = 0, VGAMed = 1, VGAHi = 2;
constexpr int grOk = 0, grNotDetected = -2, grInvalidDriver = -4, grInvalidFont = -13;

// Line styles and thickness.
constexpr int SolidLn = 0;
constexpr int NormWidth = 1, ThickWidth = 3;
// Write modes (only lines obey them).
constexpr int CopyPut = 0, XORPut = 1;
// Fill patterns.
constexpr int EmptyFill = 0, SolidFill = 1, CloseDotFill = 11;
// Fonts, directions.
constexpr int DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4;
constexpr int HorizDir = 0, VertDir = 1;

// What the program registers: the EGA/VGA driver and the four stroked fonts, linked into the program.
struct BgiDriver;
struct BgiFont;
extern const BgiDriver EgaVgaDriver;
extern const BgiFont GothicFontData, SansSerifFontData, SmallFontData, TriplexFontData;

int RegisterBGIdriver(const BgiDriver* driver);  // negative on failure
int RegisterBGIfont(const BgiFont* font);        // the font's number, negative on failure

// Mode set-up. InitGraph sets `driver` negative when the device cannot start.
void InitGraph(int& driver, int& mode, std::string_view path);
int GraphResult();
void SetGraphMode(int mode);  // black page, every setting at its default, graphics mode shown
void RestoreCrtMode();        // back to the text mode; nothing when already in text mode
int GetMaxX();
int GetMaxY();

// Settings.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void ClearViewPort();
void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetWriteMode(int mode);
void SetTextStyle(int font, int direction, int size);
void MoveTo(int x, int y);

// Drawing, relative to the viewport origin, clipped to the screen.
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void FloodFill(int x, int y, int border);
// The number of pixels FloodFill(x, y, border) would fill, found by reading the page; draws nothing.
long RegionArea(int x, int y, int border);
void PutPixel(int x, int y, int colour);
// The colour of a pixel of the page, 0 off the screen. Play reads hundreds of them on every tick.
inline int GetPixel(int x, int y) {
  const Machine& m = TheMachine();
  // Wide sums, so no coordinate plus the viewport origin can overflow; a negative one wraps to a huge one.
  const auto sx = static_cast<uint64_t>(int64_t{x} + m.graph.viewX1);
  const auto sy = static_cast<uint64_t>(int64_t{y} + m.graph.viewY1);
  if (sx >= uint64_t{kScreenWidth} || sy >= uint64_t{kScreenHeight}) return 0;
  return m.framebuffer[sy * kScreenWidth + sx];
}
// The same pixel by its place on the page, for a pixel read again and again: PageOffset gives the place of
// (x, y) while the viewport's origin is the screen's corner, false when there is none (the pixel lies off
// the screen or the origin is elsewhere).
inline bool ViewAtCorner() {
  const Machine& m = TheMachine();
  return m.graph.viewX1 == 0 && m.graph.viewY1 == 0;
}
inline bool PageOffset(int x, int y, uint32_t& offset) {
  if (!ViewAtCorner()) return false;
  if (static_cast<unsigned>(x) >= unsigned{kScreenWidth} || static_cast<unsigned>(y) >= unsigned{kScreenHeight}) {
    return false;
  }
  offset = static_cast<uint32_t>(y * kScreenWidth + x);
  return true;
}
inline const uint8_t* Page() { return TheMachine().framebuffer; }
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// Shows the page and waits for the display's next frame, as a program on the PC waited for the vertical
// retrace: the wipe-ins call it after each of their frames, which have no wait of their own.
void WaitRetrace();

}  // namespace zelmor

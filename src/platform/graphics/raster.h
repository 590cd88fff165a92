// The pixel-level work of the graphics device in screen coordinates: plotting with clipping and write
// mode, Bresenham lines, the aspect-correct circle, bars and the 4-connected flood fill. graph.cpp maps
// the device's settings (viewport, colour, styles) onto these.
//
// Coordinates here are 64-bit: the game's coordinates plus the viewport origin may run past the range of
// an int, and a line from far off the screen must still put exactly its own pixels on it.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace zelmor {

inline bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Writes one pixel of the page; nothing off the screen.
inline void PlotPixel(Machine& m, int x, int y, int colour, WriteMode mode = WriteMode::Copy) {
  if (!OnScreen(x, y)) return;
  uint8_t& p = m.framebuffer[y * kScreenWidth + x];
  const uint8_t c = static_cast<uint8_t>(colour & 15);
  p = mode == WriteMode::Xor ? static_cast<uint8_t>(p ^ c) : c;
}

inline int PixelAt(const Machine& m, int x, int y) {
  return OnScreen(x, y) ? m.framebuffer[y * kScreenWidth + x] : 0;
}

// The part of the screen that drawing may touch, both ends included: the whole screen, or the viewport
// (cut to the screen) when the viewport clips. Empty when x1 > x2 or y1 > y2.
struct ClipRect {
  int x1 = 0, y1 = 0, x2 = kScreenWidth - 1, y2 = kScreenHeight - 1;
  bool Contains(int64_t x, int64_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where the device's current settings let drawing reach.
ClipRect DrawingClip(const GraphState& graph);

// An 8x8 fill pattern, aligned to screen coordinates: row y & 7, bit 7 - (x & 7). A 1 bit takes the fill
// colour, a 0 bit black, so a dotted shadow really is dots on black.
struct FillPattern {
  uint8_t rows[8];
};

// The device's twelve patterns, EmptyFill (0) to CloseDotFill (11); any other number gives SolidFill.
const FillPattern& PatternBits(int pattern);

inline uint8_t PatternColour(const FillPattern& pattern, int x, int y, int colour) {
  const bool on = ((pattern.rows[y & 7] >> (7 - (x & 7))) & 1) != 0;
  return on ? static_cast<uint8_t>(colour & 15) : uint8_t{0};
}

// One pixel inside `clip`.
void RasterPixel(Machine& m, const ClipRect& clip, int64_t x, int64_t y, int colour, WriteMode mode);

// A one-pixel Bresenham line, both ends included, each of its pixels written exactly once; the pixels are
// the same whichever end comes first, so a line drawn back over itself in XOR leaves no trace.
void RasterLine(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour,
                WriteMode mode);

// The three-pixel line: the one-pixel line in place and moved one pixel either way across it (in y when
// the line is at most 45 degrees from horizontal, else in x). The three never share a pixel.
void RasterThickLine(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour,
                     WriteMode mode);

// A filled rectangle, corners in either order, in copy mode.
void RasterBar(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
               const FillPattern& pattern, int colour);

// The outline of the ellipse with radii rx, ry about (cx, cy): one pixel wide and 8-connected, reaching
// exactly cx - rx to cx + rx and cy - ry to cy + ry, so a 4-connected fill inside it cannot get out.
void RasterEllipse(Machine& m, const ClipRect& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int colour);

// Fills the 4-connected region around (x, y) that is bounded by pixels of colour `border` (and by `clip`),
// whatever colours its pixels have now -- also the fill colour. A seed on the border fills nothing.
// Works in a fixed work area: no recursion, no allocation. Gives the number of pixels of the region; with
// no pattern it only counts them and leaves the page as it is.
int64_t RasterFloodFill(Machine& m, const ClipRect& clip, int64_t x, int64_t y, int border,
                        const FillPattern* pattern, int colour);

}  // namespace zelmor

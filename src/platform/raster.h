// The pixel-level work of the graphics device in screen coordinates: plotting with clipping and write
// mode, Bresenham lines, the aspect-correct circle, bars and the 4-connected flood fill. graph.cpp maps
// the device's settings (viewport, colour, styles) onto these.
#pragma once

#include <cstdint>

#include "platform/machine.h"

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

}  // namespace zelmor

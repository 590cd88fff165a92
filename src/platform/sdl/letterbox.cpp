/*
 * Fits the picture into the window by comparing the two aspect ratios, or by the largest whole
 * multiple when asked, and then centres it.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/machine.h"

namespace zelmor {

int PictureBaseWidth(const PictureShape&) { return kScreenWidth; }
int PictureBaseHeight(const PictureShape& shape) { return shape.squarePixels ? kScreenHeight : kScreenWidth * 3 / 4; }

PictureRect FitPicture(int width, int height, const PictureShape& shape) {
  if (width <= 0 || height <= 0) return {};
  const int baseW = PictureBaseWidth(shape);
  const int baseH = PictureBaseHeight(shape);
  PictureRect r;
  const int whole = std::min(width / baseW, height / baseH);
  // A window smaller than the base size gives 0 here and is fitted by the ordinary scaling below.
  if (shape.integerScale && whole >= 1) {
    r.w = baseW * whole;
    r.h = baseH * whole;
  } else if (static_cast<long long>(width) * baseH <= static_cast<long long>(height) * baseW) {
    // The width decides; bars above and below.
    r.w = width;
    // A 1000x1000 window at 4:3 gives 1000 * 480 / 640 = 750 rows, leaving y = 125.
    r.h = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * baseH / baseW)));
  } else {
    r.h = height;
    r.w = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * baseW / baseH)));
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

}  // namespace zelmor

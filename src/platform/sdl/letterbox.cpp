#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/machine.h"

namespace zelmor {

int PictureBaseWidth(const PictureShape&) { return kScreenWidth; }
int PictureBaseHeight(const PictureShape& shape) { return shape.squarePixels ? kScreenHeight : kScreenWidth * 3 / 4; }

int IntegerWidth(int rows) { return static_cast<int>(std::lround(kScreenHeight * rows * 4.0 / 3.0)); }

PictureRect FitPicture(int width, int height, const PictureShape& shape) {
  if (width <= 0 || height <= 0) return {};
  const int baseW = PictureBaseWidth(shape);
  const int baseH = PictureBaseHeight(shape);
  PictureRect r;
  // Whole multiples of the picture's 350 rows, so every row of the PC is the same number of rows here;
  // at 4:3 the width follows the rows (1050 rows by 1400 at 1920x1080).
  const int rows = shape.squarePixels ? std::min(width / baseW, height / baseH)
                                      : std::min(height / kScreenHeight, width * 3 / (4 * kScreenHeight));
  if (shape.integerScale && rows >= 1) {
    r.h = kScreenHeight * rows;
    r.w = shape.squarePixels ? baseW * rows : IntegerWidth(rows);
  } else if (static_cast<long long>(width) * baseH <= static_cast<long long>(height) * baseW) {
    // The width decides; bars above and below.
    r.w = width;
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

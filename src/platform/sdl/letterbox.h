// Where the 640x350 picture goes in the window: as the monitor showed it (4:3) or with square pixels,
// scaled to fit, optionally by whole multiples only, and centred with black bars.
#pragma once

namespace zelmor {

struct PictureShape {
  bool squarePixels = false;  // 640x350 as it is, instead of stretched to 4:3
  // Only whole multiples of the picture's 350 rows (when at least one fits): with square pixels 640x350
  // times N, at 4:3 350 x N rows by as many columns as 4:3 gives.
  bool integerScale = false;
};

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The picture's size at scale 1: 640x480 at 4:3, 640x350 with square pixels.
int PictureBaseWidth(const PictureShape& shape);
int PictureBaseHeight(const PictureShape& shape);

// The width at 4:3 of the picture scaled to `rows` times 350 rows.
int IntegerWidth(int rows);

// The largest placement of the picture in an output of `width` x `height` pixels.
PictureRect FitPicture(int width, int height, const PictureShape& shape);

}  // namespace zelmor

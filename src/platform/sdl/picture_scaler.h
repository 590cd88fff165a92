// The 640x350 picture blown up to its place in the window, on the CPU and only where it changed.
//
// The picture is scaled as the window always showed it: by whole multiples with sharp pixels to at least
// the size it is shown at, then smoothed down to that size (bilinear, in 7-bit fixed point, rounding as
// SDL's software stretch does), so a row of the picture is never taller than the next and the result is the
// same, pixel for pixel, as SDL's software renderer gave. When the size is a whole multiple there is no
// smoothing at all. Each window pixel depends on at most two columns and two rows of the picture, so a
// change repaints only the window pixels over it.
#pragma once

#include <cstdint>
#include <vector>

namespace zelmor {

// A rectangle, x and y of its top-left corner, w and h its size.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class PictureScaler {
 public:
  // The picture is shown `width` x `height` pixels large (each at least 1).
  void Configure(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The window pixels (relative to the picture's place) that show something of the picture's `changed`.
  PixelRect Affected(const PixelRect& changed) const;

  // Paints the window pixels `area` (relative to the picture's place) from the picture's colour indices
  // (640x350, each 0-15) through the 16-colour palette, as 0x00RRGGBB into `out`, whose rows are
  // `pitchPixels` apart and whose first pixel is the picture's top-left corner.
  void Paint(const uint8_t* indices, const PixelRect& area, uint32_t* out, int pitchPixels) const;

 private:
  // How one window column (or row) blends two picture columns (rows): weight/128 of `second`.
  struct Tap {
    int16_t first = 0, second = 0;
    int16_t weight = 0;  // 0-127
    bool operator==(const Tap&) const = default;
  };
  static std::vector<Tap> Taps(int pictureSize, int shownSize);

  int width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  // When no window column blends two picture columns: the window columns of picture column c are
  // runStart_[c] to runStart_[c + 1] - 1.
  std::vector<int> runStart_;
  int factor_ = 0;  // each picture column is exactly this many window columns (0: not so)
  bool blendsColumns_ = false;        // some window column blends two picture columns
  // For each weight with which rows are blended, the pixel of each (top | bottom << 4) pair of colours.
  std::vector<uint32_t> pairs_;
  std::vector<int> rowPairs_;  // where each window row's table starts in pairs_ (-1: a row alone)
};

}  // namespace zelmor

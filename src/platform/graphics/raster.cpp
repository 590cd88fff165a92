// Lines, bars, the circle and the flood fill on the graphics page. Play reads the page back to find red
// field and blue border, so each of these puts exactly the pixels its comment promises and no others.
#include "platform/graphics/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zelmor {

namespace {

// Products of two coordinate differences can pass 64 bits when a line starts far off the screen.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 WideUnsigned;

bool IsEmpty(const ClipRect& clip) { return clip.x1 > clip.x2 || clip.y1 > clip.y2; }

uint8_t* Row(Machine& m, int y) { return m.framebuffer + y * kScreenWidth; }

// A run of pixels of one row, cut to `clip`, in copy mode.
void CopySpan(Machine& m, const ClipRect& clip, int64_t y, int64_t x1, int64_t x2, int colour) {
  if (y < clip.y1 || y > clip.y2) return;
  const int64_t from = std::max<int64_t>(x1, clip.x1);
  const int64_t to = std::min<int64_t>(x2, clip.x2);
  if (from > to) return;
  std::memset(Row(m, static_cast<int>(y)) + from, colour & 15, static_cast<std::size_t>(to - from + 1));
}

// Pixels left to right of one row of the page in a fill pattern.
void PaintSpan(uint8_t* row, int y, int left, int right, const FillPattern& pattern, int colour) {
  const uint8_t bits = pattern.rows[y & 7];
  if (bits == 0x00 || bits == 0xFF) {
    std::memset(row + left, bits == 0 ? 0 : colour & 15, static_cast<std::size_t>(right - left + 1));
    return;
  }
  for (int x = left; x <= right; ++x) row[x] = PatternColour(pattern, x, y, colour);
}

// The twelve patterns, each row read from bit 7 (left) to bit 0 (right).
constexpr FillPattern kPatterns[12] = {
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // EmptyFill: all black
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // SolidFill
    {{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // LineFill: a double rule every 8 rows
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},  // LtSlashFill: thin rising diagonals
    {{0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}},  // SlashFill: wide rising diagonals
    {{0x81, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03}},  // BkSlashFill: wide falling diagonals
    {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},  // LtBkSlashFill: thin falling diagonals
    {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},  // HatchFill: brickwork
    {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},  // XHatchFill: diagonal cross-hatch
    {{0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}},  // InterleaveFill: staggered dashes
    {{0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},  // WideDotFill: sparse dots
    {{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},  // CloseDotFill: one dot in eight, staggered
};

// The half-width of the ellipse's row `dy` rows from its centre, -1 beyond its top and bottom. The ellipse
// passes half a pixel beyond the radii, (2x / (2rx + 1))^2 + (2dy / (2ry + 1))^2 <= 1, so its widest row
// and its tallest column end exactly at the radii and its top and bottom rows are flat like a circle's.
// A = 2rx + 1 and B = 2ry + 1 stay below 2^32, so A^2 B^2 fits in 128 bits.
int64_t EllipseHalfWidth(int64_t rx, int64_t ry, int64_t dy) {
  if (dy < 0) dy = -dy;
  if (dy > ry) return -1;
  const WideUnsigned a = static_cast<WideUnsigned>(2 * rx + 1);
  const WideUnsigned b = static_cast<WideUnsigned>(2 * ry + 1);
  const WideUnsigned d = static_cast<WideUnsigned>(dy);
  // x^2 <= A^2 (B^2 - 4 dy^2) / (4 B^2), which is at most A^2 / 4: a 64-bit value.
  const auto limit = static_cast<uint64_t>(a * a * (b * b - 4 * d * d) / (4 * b * b));
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(limit)));
  while (root > 0 && root * root > limit) --root;
  while ((root + 1) * (root + 1) <= limit) ++root;
  return static_cast<int64_t>(root);
}

// The flood fill's work area. Every maximal run of non-border pixels of a row is pushed once at most (it is
// marked visited as it is pushed), and a row holds at most 320 such runs, each followed by a border pixel.
struct Run {
  uint16_t y, x1, x2;
};
constexpr int kMaxRuns = kScreenHeight * (kScreenWidth / 2);
Run runStack[kMaxRuns];
// Visited pixels carry the stamp of the fill that visited them, so no fill has to clear the page's worth.
uint8_t visitStamp[kScreenHeight * kScreenWidth];
uint8_t currentStamp = 0;

void NextStamp() {
  if (++currentStamp == 0) {
    std::memset(visitStamp, 0, sizeof visitStamp);
    currentStamp = 1;
  }
}

// The first pixel from `from` to `to` that this fill has not visited yet (to + 1 if none), eight at a time
// over the runs already taken.
int SkipVisited(const uint8_t* stamps, int from, int to) {
  uint64_t visited8;
  std::memset(&visited8, currentStamp, sizeof visited8);
  int i = from;
  while (i + 8 <= to + 1) {
    uint64_t word;
    std::memcpy(&word, stamps + i, sizeof word);
    if (word != visited8) break;
    i += 8;
  }
  while (i <= to && stamps[i] == currentStamp) ++i;
  return i;
}

// The steps 0..length of a line from `p`: each moves `along`, and `across` as well where the rounding of
// RasterLine's step offset, floor((2 i minorLength + length) / (2 length)), goes up by one.
template <typename Put>
void SteppedLine(uint8_t* p, int along, int across, int length, int minorLength, Put put) {
  const int twoMajor = 2 * length;
  const int twoMinor = 2 * minorLength;
  int remainder = length;
  for (int i = 0;; ++i) {
    put(*p);
    if (i == length) return;
    p += along;
    remainder += twoMinor;
    if (remainder >= twoMajor) {
      remainder -= twoMajor;
      p += across;
    }
  }
}

}  // namespace

ClipRect DrawingClip(const GraphState& graph) {
  ClipRect clip;
  if (graph.viewClip) {
    clip.x1 = std::max(clip.x1, graph.viewX1);
    clip.y1 = std::max(clip.y1, graph.viewY1);
    clip.x2 = std::min(clip.x2, graph.viewX2);
    clip.y2 = std::min(clip.y2, graph.viewY2);
  }
  return clip;
}

const FillPattern& PatternBits(int pattern) {
  if (pattern < 0 || pattern >= 12) return kPatterns[1];
  return kPatterns[pattern];
}

void RasterPixel(Machine& m, const ClipRect& clip, int64_t x, int64_t y, int colour, WriteMode mode) {
  if (!clip.Contains(x, y)) return;
  PlotPixel(m, static_cast<int>(x), static_cast<int>(y), colour, mode);
}

void RasterLine(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour,
                WriteMode mode) {
  if (IsEmpty(clip)) return;
  int64_t dx = x2 - x1;
  int64_t dy = y2 - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Walk the major axis upwards whichever end was given first, so the trail drawn forwards and undone
  // backwards covers the same pixels.
  if (xMajor ? dx < 0 : dy < 0) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    dx = -dx;
    dy = -dy;
  }
  if (clip.Contains(x1, y1) && clip.Contains(x2, y2)) {
    // Wholly inside (the clip is convex): no step needs a test, and the step's place moves by a constant.
    const int along = xMajor ? 1 : kScreenWidth;
    const int across = (xMajor ? (dy < 0 ? -kScreenWidth : kScreenWidth) : (dx < 0 ? -1 : 1));
    const int length = static_cast<int>(xMajor ? dx : dy);
    const int minorLength = static_cast<int>(std::llabs(xMajor ? dy : dx));
    uint8_t* p = m.framebuffer + y1 * kScreenWidth + x1;
    const uint8_t c = static_cast<uint8_t>(colour & 15);
    if (mode == WriteMode::Xor) {
      SteppedLine(p, along, across, length, minorLength, [c](uint8_t& pixel) { pixel ^= c; });
    } else {
      SteppedLine(p, along, across, length, minorLength, [c](uint8_t& pixel) { pixel = c; });
    }
    return;
  }
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  const int64_t minorStep = minor < 0 ? -1 : 1;
  const int64_t minorLength = std::llabs(minor);
  const int64_t majorStart = xMajor ? x1 : y1;
  const int64_t minorStart = xMajor ? y1 : x1;

  // Only the steps whose major coordinate lies inside the clip can show: at most 640 of them.
  const int64_t low = xMajor ? clip.x1 : clip.y1;
  const int64_t high = xMajor ? clip.x2 : clip.y2;
  const int64_t first = std::max<int64_t>(0, low - majorStart);
  const int64_t last = std::min<int64_t>(major, high - majorStart);
  if (first > last) return;
  if (major == 0) {
    RasterPixel(m, clip, x1, y1, colour, mode);
    return;
  }

  // Step i lies round(i * minorLength / major) off the start across the line, halves away from the start:
  // floor((2 i minorLength + major) / (2 major)), carried on from `first` as quotient and remainder.
  const int64_t twoMajor = 2 * major;
  const int64_t twoMinor = 2 * minorLength;
  int64_t offset = 0;
  int64_t remainder = major;
  if (first > 0) {
    const Wide numerator = static_cast<Wide>(first) * twoMinor + major;
    offset = static_cast<int64_t>(numerator / twoMajor);
    remainder = static_cast<int64_t>(numerator % twoMajor);
  }
  // Along the major axis every step lies inside the clip; across it the line may enter and leave.
  const int64_t acrossLow = xMajor ? clip.y1 : clip.x1;
  const int64_t acrossHigh = xMajor ? clip.y2 : clip.x2;
  const uint8_t c = static_cast<uint8_t>(colour & 15);
  for (int64_t i = first; i <= last; ++i) {
    const int64_t across = minorStart + minorStep * offset;
    if (across >= acrossLow && across <= acrossHigh) {
      const int64_t along = majorStart + i;
      uint8_t& p = xMajor ? m.framebuffer[across * kScreenWidth + along] : m.framebuffer[along * kScreenWidth + across];
      p = mode == WriteMode::Xor ? static_cast<uint8_t>(p ^ c) : c;
    }
    remainder += twoMinor;
    if (remainder >= twoMajor) {
      remainder -= twoMajor;
      ++offset;
    }
  }
}

void RasterThickLine(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour,
                     WriteMode mode) {
  // A line at most 45 degrees from horizontal has one pixel per column, so its copies one row up and one
  // row down share none of its pixels; a steeper one is widened across its rows in the same way.
  const bool shiftY = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  for (const int64_t shift : {int64_t{0}, int64_t{-1}, int64_t{1}}) {
    if (shiftY) {
      RasterLine(m, clip, x1, y1 + shift, x2, y2 + shift, colour, mode);
    } else {
      RasterLine(m, clip, x1 + shift, y1, x2 + shift, y2, colour, mode);
    }
  }
}

void RasterBar(Machine& m, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
               const FillPattern& pattern, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int64_t left = std::max<int64_t>(x1, clip.x1);
  const int64_t right = std::min<int64_t>(x2, clip.x2);
  const int64_t top = std::max<int64_t>(y1, clip.y1);
  const int64_t bottom = std::min<int64_t>(y2, clip.y2);
  if (left > right) return;
  for (int64_t y = top; y <= bottom; ++y) {
    PaintSpan(Row(m, static_cast<int>(y)), static_cast<int>(y), static_cast<int>(left), static_cast<int>(right),
              pattern, colour);
  }
}

void RasterEllipse(Machine& m, const ClipRect& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int colour) {
  if (rx < 0 || ry < 0 || IsEmpty(clip)) return;
  const int64_t top = std::max<int64_t>(cy - ry, clip.y1);
  const int64_t bottom = std::min<int64_t>(cy + ry, clip.y2);
  // Each row of the outline runs from where the next row outwards ends (one pixel past it, so the two
  // touch at a corner) to the row's own end; the outermost rows are whole.
  for (int64_t y = top; y <= bottom; ++y) {
    const int64_t dy = y - cy;
    const int64_t width = EllipseHalfWidth(rx, ry, dy);
    const int64_t outer = EllipseHalfWidth(rx, ry, std::llabs(dy) + 1);
    const int64_t from = std::min(outer + 1, width);
    if (from == 0) {
      CopySpan(m, clip, y, cx - width, cx + width, colour);
    } else {
      CopySpan(m, clip, y, cx + from, cx + width, colour);
      CopySpan(m, clip, y, cx - width, cx - from, colour);
    }
  }
}

int64_t RasterFloodFill(Machine& m, const ClipRect& clip, int64_t x, int64_t y, int border,
                        const FillPattern* pattern, int colour) {
  if (!clip.Contains(x, y)) return 0;
  const uint8_t stop = static_cast<uint8_t>(border & 15);
  if (PixelAt(m, static_cast<int>(x), static_cast<int>(y)) == stop) return 0;
  NextStamp();

  // A run is painted as soon as it is found. Visited runs are always whole runs, so a pixel that is not
  // visited still has its old colour, and a pattern that paints border-coloured dots cannot cut the region.
  int count = 0;
  int64_t area = 0;
  const auto takeRun = [&](int runY, int seedX) {
    uint8_t* row = Row(m, runY);
    int left = seedX;
    int right = seedX;
    while (left > clip.x1 && row[left - 1] != stop) --left;
    if (right < clip.x2) {
      const void* end = std::memchr(row + right + 1, stop, static_cast<std::size_t>(clip.x2 - right));
      right = end != nullptr ? static_cast<int>(static_cast<const uint8_t*>(end) - row) - 1 : clip.x2;
    }
    const auto length = static_cast<std::size_t>(right - left + 1);
    std::memset(visitStamp + runY * kScreenWidth + left, currentStamp, length);
    if (pattern != nullptr) PaintSpan(row, runY, left, right, *pattern, colour);
    area += static_cast<int64_t>(length);
    runStack[count++] = Run{static_cast<uint16_t>(runY), static_cast<uint16_t>(left), static_cast<uint16_t>(right)};
    return right;
  };

  takeRun(static_cast<int>(y), static_cast<int>(x));
  while (count > 0) {
    const Run run = runStack[--count];
    for (const int next : {run.y - 1, run.y + 1}) {
      if (next < clip.y1 || next > clip.y2) continue;
      const uint8_t* row = Row(m, next);
      const uint8_t* stamps = visitStamp + next * kScreenWidth;
      for (int i = run.x1; i <= run.x2; ++i) {
        i = SkipVisited(stamps, i, run.x2);
        if (i > run.x2) break;
        if (row[i] == stop) continue;
        i = takeRun(next, i);
      }
    }
  }
  return area;
}

}  // namespace zelmor

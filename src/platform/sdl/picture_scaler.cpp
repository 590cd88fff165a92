#include "platform/sdl/picture_scaler.h"

#include <algorithm>

#include "platform/pc/machine.h"
#include "platform/pc/screen_render.h"

namespace zelmor {

namespace {

constexpr int kFracBits = 7;  // weights 0-128
constexpr int kOne = 1 << kFracBits;

// A palette colour with each channel in a 16-bit lane (blue lowest), so that a weight of up to 128 times a
// channel stays in its lane: two colours are blended in one multiply-add each. For the second blend,
// across, red and blue go in 32-bit lanes of one word and green in another.
struct LanePalette {
  uint64_t lanes[16];
  uint64_t redBlue[16], green[16];
  LanePalette() : lanes{}, redBlue{}, green{} {
    for (int i = 0; i < 16; ++i) {
      const uint64_t c = kPalette[i];
      lanes[i] = (c & 0xFF) | ((c >> 8) & 0xFF) << 16 | ((c >> 16) & 0xFF) << 32;
      redBlue[i] = (c & 0xFF) | ((c >> 16) & 0xFF) << 32;
      green[i] = (c >> 8) & 0xFF;
    }
  }
};
const LanePalette kLanes;

constexpr uint64_t kLaneLow8 = 0x000000FF00FF00FFull;

uint32_t Pack(uint64_t lanes8) {
  return static_cast<uint32_t>((lanes8 & 0xFF) | ((lanes8 >> 16) & 0xFF) << 8 | ((lanes8 >> 32) & 0xFF) << 16);
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int pictureSize, int shownSize) {
  // First by whole multiples to `sharp` >= shownSize, taking the nearest pixel; then bilinear down to
  // shownSize, with each window pixel's centre mapped onto the sharp picture.
  const int sharp = pictureSize * ((shownSize + pictureSize - 1) / pictureSize);
  const uint64_t nearStep = (static_cast<uint64_t>(pictureSize) << 16) / static_cast<uint64_t>(sharp);
  const auto nearest = [&](int s) {
    return static_cast<int16_t>((nearStep / 2 + nearStep * static_cast<uint64_t>(s)) >> 16);
  };

  const int step = static_cast<int>((static_cast<uint32_t>(sharp) << 16) / static_cast<uint32_t>(shownSize));
  const int64_t start = ((static_cast<int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
  std::vector<Tap> taps(static_cast<std::size_t>(shownSize));
  for (int i = 0; i < shownSize; ++i) {
    const int64_t at = start + static_cast<int64_t>(i) * step;
    int index = 0, weight = 0;
    if (at < 0) {
      index = 0;  // before the first pixel's centre: the first pixel alone
    } else if ((at >> 16) > sharp - 2) {
      index = sharp - 2;  // past the last but one: the last pixel alone
      weight = kOne;
    } else {
      index = static_cast<int>(at >> 16);
      weight = static_cast<int>((at >> (16 - kFracBits)) & (kOne - 1));
    }
    // A pixel taken alone (or twice) names it twice, with no weight.
    Tap& t = taps[static_cast<std::size_t>(i)];
    t.first = nearest(weight == kOne ? index + 1 : index);
    t.second = weight == 0 || weight == kOne ? t.first : nearest(index + 1);
    t.weight = static_cast<int16_t>(weight == kOne || t.first == t.second ? 0 : weight);
  }
  return taps;
}

void PictureScaler::Configure(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  columns_ = Taps(kScreenWidth, width);
  rows_ = Taps(kScreenHeight, height);
  blendsColumns_ = false;
  runStart_.assign(kScreenWidth + 1, width_);
  for (int x = width_ - 1; x >= 0; --x) {
    const Tap& t = columns_[static_cast<std::size_t>(x)];
    blendsColumns_ = blendsColumns_ || t.weight != 0;
    for (int c = t.first; c >= 0 && runStart_[static_cast<std::size_t>(c)] > x; --c)
      runStart_[static_cast<std::size_t>(c)] = x;
  }
  factor_ = !blendsColumns_ && width_ % kScreenWidth == 0 ? width_ / kScreenWidth : 0;
  for (int c = 0; c <= kScreenWidth && factor_ != 0; ++c) {
    if (runStart_[static_cast<std::size_t>(c)] != c * factor_) factor_ = 0;
  }
  pairs_.clear();
  rowPairs_.assign(rows_.size(), -1);
  int tableOf[kOne];
  std::fill(std::begin(tableOf), std::end(tableOf), -1);
  for (std::size_t y = 0; y < rows_.size(); ++y) {
    const int w = rows_[y].weight;
    if (w == 0) continue;
    if (tableOf[w] < 0) {
      tableOf[w] = static_cast<int>(pairs_.size());
      for (int pair = 0; pair < 256; ++pair) {
        const uint64_t lanes = kLanes.lanes[pair & 15] * static_cast<uint64_t>(kOne - w) +
                               kLanes.lanes[pair >> 4] * static_cast<uint64_t>(w);
        pairs_.push_back(Pack((lanes >> kFracBits) & kLaneLow8));
      }
    }
    rowPairs_[y] = tableOf[w];
  }
}

PixelRect PictureScaler::Affected(const PixelRect& changed) const {
  if (changed.Empty() || width_ == 0) return {};
  const auto span = [](const std::vector<Tap>& taps, int from, int to, int& lo, int& hi) {
    // The taps run in order, so those that read from [from, to] are one stretch.
    const auto first = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < from; });
    const auto last = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.first <= to; });
    lo = static_cast<int>(first - taps.begin());
    hi = static_cast<int>(last - taps.begin());
  };
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  span(columns_, changed.x, changed.x + changed.w - 1, x0, x1);
  span(rows_, changed.y, changed.y + changed.h - 1, y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void PictureScaler::Paint(const uint8_t* indices, const PixelRect& area, uint32_t* out, int pitchPixels) const {
  const int x0 = std::max(area.x, 0), x1 = std::min(area.x + area.w, width_);
  const int y0 = std::max(area.y, 0), y1 = std::min(area.y + area.h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const int from = columns_[static_cast<std::size_t>(x0)].first;
  const int to = columns_[static_cast<std::size_t>(x1 - 1)].second;
  uint64_t redBlue[kScreenWidth], green[kScreenWidth];  // a row of the picture blended between two, in lanes
  uint32_t colours[kScreenWidth];  // the same as pixels
  const uint32_t* previous = nullptr;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    const Tap& r = rows_[static_cast<std::size_t>(y)];
    // Window rows blown up from the same picture row are the same.
    if (previous != nullptr && r == rows_[static_cast<std::size_t>(y - 1)]) {
      std::copy(previous + x0, previous + x1, row + x0);
      previous = row;
      continue;
    }
    previous = row;
    const uint8_t* top = indices + r.first * kScreenWidth;
    const uint8_t* bottom = indices + r.second * kScreenWidth;
    const int table = rowPairs_[static_cast<std::size_t>(y)];
    const uint32_t* pairs = table < 0 ? nullptr : pairs_.data() + table;
    const auto colour = [&](int c) {
      return pairs == nullptr ? kPalette[top[c] & 15] : pairs[(top[c] & 15) | (bottom[c] & 15) << 4];
    };
    // Whole multiples across (scale 1 and 2 at 4:3): each picture pixel straight into its window pixels.
    if (factor_ == 1 || (factor_ == 2 && x0 % 2 == 0 && x1 % 2 == 0)) {
      if (factor_ == 1) {
        for (int x = x0; x < x1; ++x) row[x] = colour(x);
      } else {
        for (int x = x0; x < x1; x += 2) row[x] = row[x + 1] = colour(x / 2);
      }
      continue;
    }
    for (int c = from; c <= to; ++c) colours[c] = colour(c);
    if (!blendsColumns_) {
      for (int c = from; c <= to; ++c) {
        const uint32_t value = colours[c];
        const int end = std::min(runStart_[static_cast<std::size_t>(c) + 1], x1);
        for (int x = std::max(runStart_[static_cast<std::size_t>(c)], x0); x < end; ++x) row[x] = value;
      }
      continue;
    }
    const uint64_t wTop = static_cast<uint64_t>(kOne - r.weight), wBottom = static_cast<uint64_t>(r.weight);
    for (int c = from; c <= to; ++c) {
      const int t = top[c] & 15, b = bottom[c] & 15;
      redBlue[c] = kLanes.redBlue[t] * wTop + kLanes.redBlue[b] * wBottom;
      green[c] = kLanes.green[t] * wTop + kLanes.green[b] * wBottom;
    }
    for (int x = x0; x < x1; ++x) {
      const Tap& t = columns_[static_cast<std::size_t>(x)];
      if (t.weight == 0) {
        row[x] = colours[t.first];
        continue;
      }
      // Channels of two blended pixels, each up to 128 x 255, times weights of up to 128: 22 bits each.
      const uint64_t wa = static_cast<uint64_t>(kOne - t.weight), wb = static_cast<uint64_t>(t.weight);
      const uint64_t rb = (redBlue[t.first] * wa + redBlue[t.second] * wb) >> (2 * kFracBits);
      const uint64_t g = (green[t.first] * wa + green[t.second] * wb) >> (2 * kFracBits);
      const uint32_t pixel = static_cast<uint32_t>((rb & 0xFF) | (g & 0xFF) << 8 | ((rb >> 32) & 0xFF) << 16);
      row[x] = pixel;
    }
  }
}

}  // namespace zelmor

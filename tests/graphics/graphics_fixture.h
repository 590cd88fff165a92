// A fresh machine in graphics mode, and small tools to look at the page: snapshots, pictures of where a
// drawing went, and the playfield the game draws before every level.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"

namespace zelmor::testing {

using Page = std::vector<uint8_t>;

inline Page Snapshot() {
  const Machine& m = TheMachine();
  return Page(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
}

// How many pixels of the page differ from `before` (a count reads better in a failure than two pages).
inline int PixelsChangedSince(const Page& before) {
  const Machine& m = TheMachine();
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += m.framebuffer[i] != before[i] ? 1 : 0;
  return changed;
}

inline uint8_t& Pixel(int x, int y) { return TheMachine().framebuffer[y * kScreenWidth + x]; }

// Every colour in a scrambled but repeatable order, so an XOR drawing over it that forgets a pixel or
// hits one twice shows.
inline void FillWithNoise(uint32_t seed) {
  for (uint8_t& p : TheMachine().framebuffer) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>((seed >> 16) & 15);
  }
}

inline void FillPage(uint8_t colour) {
  for (uint8_t& p : TheMachine().framebuffer) p = colour;
}

// The pixels (x, y) of the page that have `colour`, in row order.
inline std::vector<std::pair<int, int>> PixelsOf(uint8_t colour) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Pixel(x, y) == colour) found.emplace_back(x, y);
    }
  }
  return found;
}

// The smallest box around the pixels of one colour, both ends included.
struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool operator==(const Box&) const = default;
};

inline Box BoundsOf(uint8_t colour) {
  Box box;
  for (const auto& [x, y] : PixelsOf(colour)) {
    box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
  }
  return box;
}

// The game's field: red x 40-600, y 30-321, blue all round.
inline void DrawField() {
  FillPage(Blue);
  for (int y = 30; y <= 321; ++y) {
    for (int x = 40; x <= 600; ++x) Pixel(x, y) = Red;
  }
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    int driver = VGA;
    int mode = VGAMed;
    InitGraph(driver, mode, "");
    ASSERT_GE(driver, 0);
  }
};

}  // namespace zelmor::testing

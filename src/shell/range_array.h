// Fixed arrays indexed over the range the game gives them (Trail 1..7, LineHistory 0..15, probes 1..250,
// the high-score table 1..7), so index 1 of a 1-based array is element 1 and nothing is wasted or shifted.
// An index outside the range is a fault of the caller; debug builds stop on it.
#pragma once

#include <cassert>

namespace zelmor {

template <typename T, int First, int Last>
struct RangeArray {
  static_assert(First <= Last, "an array holds at least one element");
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;
  static constexpr int kSize = Last - First + 1;

  T items[kSize] = {};

  constexpr T& operator[](int i) {
    assert(i >= First && i <= Last);
    return items[i - First];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= First && i <= Last);
    return items[i - First];
  }
};

}  // namespace zelmor

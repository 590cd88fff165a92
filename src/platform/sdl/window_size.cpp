/*
 * Picks the window's whole-number scale: the largest fit is found by counting up from 1, and it
 * caps a larger scale asked for, with a note saying so.
 */
#include "platform/sdl/window_size.h"

namespace zelmor {

namespace {

constexpr int kLargestScale = 8;

}  // namespace

int LargestFittingScale(int baseW, int baseH, int usableW, int usableH) {
  int scale = 1;
  // For 640x350 in 1920x1080, scale 3 fits across but needs 3 * 350 + 32 = 1082 rows, so the
  // result is 2.
  while (scale < kLargestScale && (scale + 1) * baseW <= usableW &&
         (scale + 1) * baseH + kTitleBarAllowance <= usableH) {
    ++scale;
  }
  return scale;
}

WindowScale ChooseWindowScale(int asked, const std::string& from, int baseW, int baseH, int usableW, int usableH) {
  WindowScale chosen;
  if (usableW <= 0 || usableH <= 0) {
    // Nothing is measured here, so even a scale above kLargestScale is kept.
    chosen.scale = asked > 0 ? asked : 2;
    return chosen;
  }
  const int largest = LargestFittingScale(baseW, baseH, usableW, usableH);
  if (asked == 0) {
    chosen.scale = largest;
  } else if (asked > largest) {
    chosen.scale = largest;
    chosen.note = from + " does not fit the screen's " + std::to_string(usableW) + "x" +
                  std::to_string(usableH) + ": the window opens at scale " + std::to_string(largest);
  } else {
    chosen.scale = asked;
  }
  return chosen;
}

}  // namespace zelmor

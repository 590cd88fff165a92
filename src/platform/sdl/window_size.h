// How large the window opens: a whole multiple of the picture's size that fits the usable area of the
// display (the screen less its panels, with room for the window's title bar).
#pragma once

#include <string>

namespace zelmor {

// Room left for the window manager's title bar above the window.
constexpr int kTitleBarAllowance = 32;

// The largest scale from 1 to 8 at which a window of `baseW` x `baseH` times the scale fits a usable area
// of `usableW` x `usableH` (1 when not even that fits).
int LargestFittingScale(int baseW, int baseH, int usableW, int usableH);

struct WindowScale {
  int scale = 1;
  std::string note;  // when a scale asked for was reduced: the line for standard error
};

// The scale to open at: `asked` (0: none asked) reduced to the largest that fits, or the largest that fits.
// `from` names the asked scale where it came from ("--scale 8", "scale = 8 in ...zelmor.conf"). An unknown usable area
// (`usableW` or `usableH` 0) leaves the asked scale as it is, or gives 2.
WindowScale ChooseWindowScale(int asked, const std::string& from, int baseW, int baseH, int usableW, int usableH);

}  // namespace zelmor

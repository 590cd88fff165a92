// Alt+S: the picture as the player sees it (640x480 at 4:3, or 640x350 with square pixels), whatever the
// window's size, saved as zelmor-NNN.png in the current folder (the data folder) under the first free number.
#pragma once

#include <string>

#include "platform/pc/machine.h"
#include "platform/sdl/letterbox.h"

namespace zelmor {

// Saves what `screen` shows (blinking characters visible, no cursor) into a new file: a name taken by
// anything, also a link, is skipped; a file not written whole (a full disk) is removed. `number` is the
// last number taken and moves on to the one used.
struct Screenshot {
  bool saved = false;
  std::string line;  // for standard error: "screen saved as zelmor-001.png", or why not
  std::string note;  // for the window's title when it was not saved
};
Screenshot SaveScreenshot(const Machine& screen, const PictureShape& shape, int& number);

}  // namespace zelmor

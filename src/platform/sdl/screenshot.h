// Alt+S: the picture as the player sees it (640x480 at 4:3, or 640x350 with square pixels), whatever the
// window's size, saved as zelmor-NNN.png in the current folder (the data folder) under the first free number.
#pragma once

#include <string>

#include "platform/pc/machine.h"
#include "platform/sdl/letterbox.h"

namespace zelmor {

// Saves what `screen` shows (blinking characters visible, no cursor). `number` is the last number taken
// and moves on to the one used. Returns the line for standard error.
std::string SaveScreenshot(const Machine& screen, const PictureShape& shape, int& number);

}  // namespace zelmor

// The screen as the window would show it, written as a PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/machine.h"

namespace zelmor {

// Writes what `machine` shows now (blinking characters visible, no cursor) as a 640x350 RGB image.
bool WriteScreenPng(const std::string& path, const Machine& machine);

// Writes `width` x `height` pixels (row-major, 0xRRGGBB) as an RGB image.
bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* pixels);

// The same into a new file that did not exist: a name taken by anything (a file, a link, also one that
// leads nowhere) is left alone. 0 when written; otherwise the system's error number (EEXIST: the name is
// taken), and a file made and not written whole is removed.
int WriteRgbPngNew(const std::string& path, int width, int height, const uint32_t* pixels);

}  // namespace zelmor

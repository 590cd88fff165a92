// A run-time error as the player meets it in the window: the runtime's report stays on the text screen,
// with one line under it on what to do, until a key is pressed, the window is closed or SIGTERM or SIGINT
// comes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace zelmor {

// What the player can do about run-time error `code` on `fileName` (empty: no file), named with its
// folder: `folder` (the current folder) unless the name has one of its own. For error 5 it looks at what is
// under the name: a folder, a FIFO, a socket or a device is no file to make writable.
std::string RunErrorAdvice(int code, std::string_view fileName, const std::string& folder);

// Writes `text` on the text screen from the start of the cursor's row, wrapped at word boundaries to the
// 80 columns, in `attribute`; the screen scrolls up as the console's output does at the bottom. The cursor
// ends up at the start of the row after it.
void WriteBelow(Machine& screen, std::string_view text, uint8_t attribute);

}  // namespace zelmor

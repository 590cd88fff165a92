// The text screen printed on a terminal when the program ends, as the PC left it on the display:
// ANSI colours, the characters of code page 437 as Unicode.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace zelmor {

// The rows of the text screen down to the last one that shows something or holds the cursor; blank
// cells on black at the ends of rows are left out. Each row ends with a colour reset and a line break.
std::string TextScreenAnsi(const Machine& machine);

}  // namespace zelmor

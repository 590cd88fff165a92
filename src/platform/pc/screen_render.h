// Turning the Machine's screen into the pixels a monitor shows: the graphics page through the 16-colour
// palette, or the text screen through the 8x14 code page 437 font with blinking and the cursor.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace zelmor {

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t kPalette[16];

struct RenderOptions {
  bool blinkVisible = true;  // blinking characters shown (they blink at about 2 Hz in the window)
  bool cursorVisible = false;  // the underline cursor at the cursor cell (text mode)
};

// Fills `pixels` (640x350, row-major, 0xRRGGBB) with what the display shows now.
void RenderScreen(const Machine& machine, const RenderOptions& options, uint32_t* pixels);

// Colour indices instead of RGB (the text screen drawn into indices 0-15).
void RenderScreenIndices(const Machine& machine, const RenderOptions& options, uint8_t* indices);

// One cell of the text screen (column and row 0-based) drawn into `indices` as RenderScreenIndices draws it.
void RenderTextCellIndices(const Machine& machine, const RenderOptions& options, int column, int row,
                           uint8_t* indices);

}  // namespace zelmor

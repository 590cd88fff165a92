// The fonts of the PC as the program sees them: the glyphs of the text screen, and the scale of the
// graphics device's stroked fonts (whose drawing operations are in graph.h: SetTextStyle, OutTextXY,
// TextWidth, TextHeight).
#pragma once

#include <cstdint>

namespace zelmor {

constexpr int kTextGlyphWidth = 8;
constexpr int kTextGlyphHeight = 14;

// The text screen's glyph for a code page 437 code: 14 rows from the top, bit 7 the leftmost pixel.
// Box-drawing and block characters fill the whole 8x14 cell, so neighbouring cells join.
const uint8_t* TextModeGlyph(uint8_t code);

// DefaultFont's 8x8 glyph for a code: 8 rows from the top, bit 7 the leftmost pixel.
const uint8_t* DefaultFontGlyph(uint8_t code);

}  // namespace zelmor

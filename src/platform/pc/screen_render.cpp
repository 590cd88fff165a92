// What the monitor shows: the graphics page through the palette, or the 80x25 text cells through the
// 8x14 font. It runs for every frame the window presents, so a cell is drawn a glyph row at a time from
// a table of 8-pixel masks rather than pixel by pixel.
#include "platform/pc/screen_render.h"

#include <cstring>

#include "platform/graphics/fonts.h"

namespace zelmor {

const uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

static_assert(kTextColumns * kTextGlyphWidth == kScreenWidth && kTextRows * kTextGlyphHeight == kScreenHeight,
              "the text screen covers the graphics page exactly");

namespace {

constexpr int kCursorRows = 2;  // the underline cursor: the cell's bottom two pixel rows
constexpr uint8_t kBlinkBit = 0x80;

// For each glyph row byte, a byte of 0xFF for every lit pixel, leftmost pixel first in memory.
struct RowMasks {
  uint64_t mask[256];
  constexpr RowMasks() : mask{} {
    for (int bits = 0; bits < 256; ++bits) {
      uint64_t m = 0;
      for (int i = 0; i < 8; ++i) {
        if (bits & (0x80 >> i)) m |= uint64_t{0xFF} << (8 * i);  // byte i (m >> 8i) is pixel i
      }
      mask[bits] = m;
    }
  }
};
constexpr RowMasks kRowMasks;

// The palette colours of two neighbouring pixels at once, keyed by (left | right << 4): the page is
// turned into the window's pixels two at a time.
struct PalettePairs {
  uint32_t pair[256][2];
};

const PalettePairs& ThePalettePairs() {
  static const PalettePairs pairs = [] {
    PalettePairs p{};
    for (int key = 0; key < 256; ++key) {
      p.pair[key][0] = kPalette[key & 15];
      p.pair[key][1] = kPalette[key >> 4];
    }
    return p;
  }();
  return pairs;
}

// Whether the cell at (column, row), 0-based, shows the underline cursor.
bool CursorAt(const Machine& m, const RenderOptions& o, int column, int row) {
  return o.cursorVisible && column == m.cursorCol - 1 && row == m.cursorRow - 1;
}

// Draws one text cell: `put(pixelRow, x, glyphBits, fg, bg)` writes 8 pixels of one glyph row.
template <typename PutRow>
void RenderCell(const Machine& m, const RenderOptions& o, int column, int row, PutRow put) {
  const uint8_t* cell = &m.textBuffer[(row * kTextColumns + column) * 2];
  const uint8_t attr = cell[1];
  const uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  const bool hidden = (attr & kBlinkBit) != 0 && !o.blinkVisible;
  const uint8_t* glyph = TextModeGlyph(cell[0]);
  const bool cursor = CursorAt(m, o, column, row);
  for (int y = 0; y < kTextGlyphHeight; ++y) {
    uint8_t bits = hidden ? 0 : glyph[y];
    if (cursor && y >= kTextGlyphHeight - kCursorRows) bits = 0xFF;
    put(row * kTextGlyphHeight + y, column * kTextGlyphWidth, bits, fg, bg);
  }
}

// Draws the text screen.
template <typename PutRow>
void RenderText(const Machine& m, const RenderOptions& o, PutRow put) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) RenderCell(m, o, column, row, put);
  }
}

// 8 pixels of a glyph row as colour indices.
void PutIndices(uint8_t* indices, int y, int x, uint8_t bits, uint8_t fg, uint8_t bg) {
  const uint64_t mask = kRowMasks.mask[bits];
  const uint64_t value = (mask & (fg * 0x0101010101010101ULL)) | (~mask & (bg * 0x0101010101010101ULL));
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  std::memcpy(indices + y * kScreenWidth + x, bytes, sizeof bytes);
}

}  // namespace

void RenderScreenIndices(const Machine& machine, const RenderOptions& options, uint8_t* indices) {
  if (machine.mode == DisplayMode::Graphics) {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) indices[i] = machine.framebuffer[i] & 15;
    return;
  }
  RenderText(machine, options, [indices](int y, int x, uint8_t bits, uint8_t fg, uint8_t bg) {
    PutIndices(indices, y, x, bits, fg, bg);
  });
}

void RenderTextCellIndices(const Machine& machine, const RenderOptions& options, int column, int row,
                           uint8_t* indices) {
  RenderCell(machine, options, column, row, [indices](int y, int x, uint8_t bits, uint8_t fg, uint8_t bg) {
    PutIndices(indices, y, x, bits, fg, bg);
  });
}

void RenderScreen(const Machine& machine, const RenderOptions& options, uint32_t* pixels) {
  if (machine.mode == DisplayMode::Graphics) {
    const uint8_t* page = machine.framebuffer;
    const PalettePairs& pairs = ThePalettePairs();
    for (int i = 0; i < kScreenWidth * kScreenHeight; i += 2) {
      const uint32_t* two = pairs.pair[(page[i] & 15) | (page[i + 1] & 15) << 4];
      pixels[i] = two[0];
      pixels[i + 1] = two[1];
    }
    return;
  }
  RenderText(machine, options, [pixels](int y, int x, uint8_t bits, uint8_t fg, uint8_t bg) {
    const uint32_t on = kPalette[fg], off = kPalette[bg];
    uint32_t* out = pixels + y * kScreenWidth + x;
    for (int i = 0; i < 8; ++i) out[i] = (bits & (0x80 >> i)) ? on : off;
  });
}

}  // namespace zelmor

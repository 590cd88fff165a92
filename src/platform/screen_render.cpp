// (stub: to be written)
#include "platform/screen_render.h"

namespace zelmor {

// Index bits 0, 1 and 2 add 0xAA of blue, green and red, bit 3 adds 0x55 to all three; only entry
// 6 differs, 0xAA5500 rather than 0xAAAA00.
const uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
void RenderScreen(const Machine&, const RenderOptions&, uint32_t*) {}
void RenderScreenIndices(const Machine&, const RenderOptions&, uint8_t*) {}

}  // namespace zelmor

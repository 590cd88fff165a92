// The fixed pictures of the game screen: shadowed text, the playfield and menu frames with their wipe-in,
// and the status bar.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelmor {

// The text in `colour` over a black copy 2 pixels right and 1 down. Leaves the style and colour set.
void DrawShadowText(int16_t x, int16_t y, int colour, int font, int size, std::string_view text);

void DrawPlayfieldFrame();  // the blue border and the red field x 40-600, y 30-321, rising into place
void DrawMenuFrame();       // the red panel x 110-555, y 80-240 with its black shadow, rising into place
void DrawStatusBar();       // the labels and values on the blue bands

}  // namespace zelmor

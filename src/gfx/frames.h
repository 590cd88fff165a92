// The fixed pictures of the game screen: shadowed text, the playfield and menu frames with their wipe-in,
// and the status bar.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelmor {

// Where the status bar's texts stand (top-left of the text). The values are redrawn in place by the
// capture, the life loss and the level change, each over a black shadow 2 pixels right and 1 down.
struct StatusPlace {
  int16_t x, y;
};
constexpr StatusPlace kPlayerNamePlace{40, 0};
constexpr StatusPlace kHighScoreLabelPlace{240, 0};
constexpr StatusPlace kHighScoreValuePlace{370, 0};
constexpr StatusPlace kScoreLabelPlace{480, 0};
constexpr StatusPlace kScoreValuePlace{560, 0};
constexpr StatusPlace kLivesLabelPlace{40, 335};
constexpr StatusPlace kLivesValuePlace{95, 335};
constexpr StatusPlace kLevelLabelPlace{140, 335};
constexpr StatusPlace kLevelValuePlace{200, 335};
constexpr StatusPlace kSpeedLabelPlace{240, 335};
constexpr StatusPlace kSpeedValuePlace{300, 335};
constexpr StatusPlace kPercentValuePlace{475, 330};
constexpr StatusPlace kPercentLabelPlace{500, 330};
constexpr StatusPlace kQuitHintLeftPlace{5, 110};
constexpr StatusPlace kQuitHintRightPlace{625, 110};
constexpr int kShadowDX = 2, kShadowDY = 1;

// The text in `colour` over a black copy 2 pixels right and 1 down. Leaves the style and colour set.
void DrawShadowText(int16_t x, int16_t y, int colour, int font, int size, std::string_view text);

void DrawPlayfieldFrame();  // the blue border and the red field x 40-600, y 30-321, rising into place
void DrawMenuFrame();       // the red panel x 110-555, y 80-240 with its black shadow, rising into place
void DrawStatusBar();       // the labels and values on the blue bands

}  // namespace zelmor

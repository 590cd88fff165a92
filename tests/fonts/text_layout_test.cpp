// The game's texts must fit where the game puts them: the status bar on its blue bands, the messages
// on the red panel. These follow from the fonts' scales, so they are checked on TextWidth and TextHeight
// for the game's own strings (at their widest: a 15-character name of capitals, 5-digit scores).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"

namespace zelmor {
namespace {

// Measures the game's strings with TextWidth and TextHeight and checks the results by arithmetic,
// without drawing anything. Each Placement ties a string and its text style to a position, a
// shadow offset and an area; the first test sets the style, reads both sizes and works out the box
// that covers the text together with its shadow. The second test checks the sizes themselves, the
// stroked fonts against their own width at size 4 and DefaultFont against exact cell sizes. The
// measuring calls take only the string, so SetTextStyle has to come before them.
struct Placement {
  const char* what;
  // Handed unchanged to SetTextStyle; direction also decides which of the two measurements becomes
  // the width of the box.
  int font, direction, size;
  const char* text;
  // The top left corner of the text's box, for vertical text as well: the box extends right and
  // down from here.
  int x, y;
  // Signed offsets from x and y: a negative one makes the shadow stick out above or to the left of
  // the text, as the -2 of the bonus lines does.
  int shadowDx, shadowDy;          // the black copy drawn beside it (0, 0: none)
  int minX, minY, maxX, maxY;      // the area its box and shadow must stay inside, ends included
};

// The bands: top y 0-29, bottom y 322-349, sides x 0-39 and 601-639 above y 322; the panel x 110-555, y 80-240.
constexpr Placement kPlacements[] = {
    {"player name", TriplexFont, HorizDir, 1, "MMMMMMMMMMMMMMM", 40, 0, 2, 1, 40, 0, 239, 29},
    {"high-score label", TriplexFont, HorizDir, 1, "HIGH SCORE :", 240, 0, 2, 1, 240, 0, 369, 29},
    {"high-score value", TriplexFont, HorizDir, 1, "99999", 370, 0, 2, 1, 370, 0, 479, 29},
    {"score label", TriplexFont, HorizDir, 1, "SCORE :", 480, 0, 2, 1, 480, 0, 559, 29},
    {"score value", TriplexFont, HorizDir, 1, "99999", 560, 0, 2, 1, 560, 0, 639, 29},
    {"lives label", SmallFont, HorizDir, 5, "LIVES :", 40, 335, 2, 1, 40, 322, 94, 349},
    {"lives value", SmallFont, HorizDir, 5, "99", 95, 335, 2, 1, 95, 322, 139, 349},
    {"level label", SmallFont, HorizDir, 5, "LEVEL :", 140, 335, 2, 1, 140, 322, 199, 349},
    {"level value", SmallFont, HorizDir, 5, "10", 200, 335, 2, 1, 200, 322, 239, 349},
    {"speed label", SmallFont, HorizDir, 5, "SPEED :", 240, 335, 2, 1, 240, 322, 299, 349},
    {"speed value", SmallFont, HorizDir, 5, "10", 300, 335, 2, 1, 300, 322, 474, 349},
    {"percent value", TriplexFont, HorizDir, 1, "99", 475, 330, 2, 1, 475, 322, 499, 349},
    {"percent label", TriplexFont, HorizDir, 1, "% CLEARED", 500, 330, 2, 1, 500, 322, 639, 349},
    {"left side", SmallFont, VertDir, 4, "Press ESC to Quit", 5, 110, 0, 0, 0, 30, 39, 321},
    {"right side", SmallFont, VertDir, 4, "Press ESC to Quit", 625, 110, 0, 0, 601, 30, 639, 321},
    {"completed level", TriplexFont, HorizDir, 2, "You have completed level", 170, 150, 2, 1, 110, 80, 439, 240},
    {"completed level number", TriplexFont, HorizDir, 2, "10", 440, 150, 2, 1, 440, 80, 555, 240},
    {"begin level", TriplexFont, HorizDir, 2, "Press any key to begin level", 170, 180, 2, 1, 110, 80, 469, 240},
    {"begin level number", TriplexFont, HorizDir, 2, "10", 470, 180, 2, 1, 470, 80, 555, 240},
    {"name on the level panel", TriplexFont, HorizDir, 2, "MMMMMMMMMMMMMMM", 265, 120, 2, 1, 110, 80, 555, 240},
    {"name on the final panel", TriplexFont, HorizDir, 2, "MMMMMMMMMMMMMMM", 280, 130, 2, 1, 110, 80, 555, 240},
    {"congratulation", TriplexFont, HorizDir, 2, "CONGRATS", 277, 89, 3, 3, 110, 80, 555, 240},
    {"completed game", TriplexFont, HorizDir, 2, "You have completed the game", 180, 170, 2, 1, 110, 80, 555, 240},
    {"gained a life", TriplexFont, HorizDir, 2, "YOU GAINED A LIFE", 230, 210, 2, 1, 110, 80, 555, 240},
    {"press any key (final)", TriplexFont, HorizDir, 2, "Press any key", 260, 210, 2, 1, 110, 80, 555, 240},
    {"bonus, left", TriplexFont, VertDir, 1, "1000 BONUS", 120, 100, 3, -2, 110, 80, 555, 240},
    {"bonus, right", TriplexFont, VertDir, 1, "1000 BONUS", 520, 100, 2, -2, 110, 80, 555, 240},
    {"menu name", TriplexFont, HorizDir, 2, "MMMMMMMMMMMMMMM", 265, 82, 2, 1, 110, 80, 555, 240},
    {"menu question", TriplexFont, HorizDir, 2, "Would you like to play again?", 190, 110, 2, 1, 110, 80, 555, 240},
    {"menu N", TriplexFont, HorizDir, 2, "N leave me alone !", 205, 140, 2, 1, 110, 80, 555, 240},
    {"menu Y", TriplexFont, HorizDir, 2, "Y bring em on for more !", 205, 160, 2, 1, 110, 80, 555, 240},
    {"menu S", TriplexFont, HorizDir, 2, "S look at high scores !", 205, 180, 2, 1, 110, 80, 555, 240},
    {"menu R", TriplexFont, HorizDir, 2, "R reset game options !", 205, 200, 2, 1, 110, 80, 555, 240},
    {"order line", TriplexFont, HorizDir, 4, "ORDER VERSION 3.0 FOR", 140, 260, 2, 1, 0, 251, 639, 349},
    {"bonus round line", TriplexFont, HorizDir, 4, "A BONUS ROUND HERE", 155, 290, 2, 1, 0, 251, 639, 349},
    {"advanced levels line", TriplexFont, HorizDir, 4, "FOR ADVANCED LEVELS", 155, 290, 2, 1, 0, 251, 639, 349},
    {"calibration title", TriplexFont, HorizDir, 2, "P L E A S E  W A I T", 220, 55, 2, 1, 0, 0, 639, 97},
    {"calibration subtitle", TriplexFont, HorizDir, 2, "C A L C U L A T I N G  S P E E D", 150, 240, 2, 1, 0, 223, 639,
     349},
    {"clock label", DefaultFont, HorizDir, 1, "ZIVEV", 305, 180, 0, 0, 250, 165, 400, 215},
};

TEST(TextLayout, GameTextsStayOnTheirBandsAndPanels) {
  ResetMachine();
  for (const Placement& p : kPlacements) {
    SetTextStyle(p.font, p.direction, p.size);
    // Both sizes follow the reading direction: length runs along the text and thickness across it,
    // so vertical text has them swapped on the screen.
    const int length = TextWidth(p.text), thickness = TextHeight(p.text);
    // A size of zero would fit almost anywhere and make the checks below meaningless. ASSERT ends
    // the whole test, while the EXPECTs below go on to the next placement.
    ASSERT_GT(length, 0) << p.what;
    ASSERT_GT(thickness, 0) << p.what;
    const int w = p.direction == VertDir ? thickness : length;
    const int h = p.direction == VertDir ? length : thickness;
    // The box runs from the smaller of the two origins to the larger one plus the size, less 1
    // because the end pixel is included. The score value at x 560 with shadow 2 gives x1 = 560 and
    // x2 = 562 + w - 1, so a limit of 639 allows a width of at most 78.
    const int x1 = std::min(p.x, p.x + p.shadowDx), x2 = std::max(p.x, p.x + p.shadowDx) + w - 1;
    // With a negative offset the shadow sets the top edge and the text the bottom one: the bonus
    // lines at y 100 with -2 give y1 = 98 and y2 = 100 + h - 1, so h may be at most 141.
    const int y1 = std::min(p.y, p.y + p.shadowDy), y2 = std::max(p.y, p.y + p.shadowDy) + h - 1;
    EXPECT_GE(x1, p.minX) << p.what;
    EXPECT_LE(x2, p.maxX) << p.what << ": \"" << p.text << "\" is " << length << " long";
    EXPECT_GE(y1, p.minY) << p.what;
    EXPECT_LE(y2, p.maxY) << p.what << ": \"" << p.text << "\" is " << thickness << " thick";
  }
}

TEST(TextLayout, SizesScaleTheStrokedFontsByTheirFactors) {
  ResetMachine();
  // Size n draws the size-4 glyphs scaled by 3/5, 2/3, 3/4, 1, 4/3, 5/3, 2, 5/2, 3, 4.
  constexpr double kFactor[] = {0, 0.6, 2.0 / 3, 0.75, 1, 4.0 / 3, 5.0 / 3, 2, 2.5, 3, 4};
  const std::string text = "Press any key to begin level";
  for (int font : {TriplexFont, SmallFont, SansSerifFont, GothicFont}) {
    SetTextStyle(font, HorizDir, 4);
    // Size 4 has factor 1, so its width is the unit the other sizes are compared with.
    const double base = TextWidth(text);
    for (int size = 1; size <= 10; ++size) {
      SetTextStyle(font, HorizDir, size);
      // Widths are whole pixels, so the tolerance grows with the factor: a one-pixel rounding in
      // base is multiplied by it, and the scaled width may round by one more. Size 1 may be off by
      // 1.6 pixels, size 10 by 5.
      EXPECT_NEAR(TextWidth(text), base * kFactor[size], kFactor[size] + 1) << "font " << font << " size " << size;
    }
  }
  // DefaultFont size n: cells of 8n x 8n.
  for (int size : {1, 2, 5, 10}) {
    SetTextStyle(DefaultFont, HorizDir, size);
    // Five characters of 8 pixels make 40 at size 1, so size 5 must give 200 by 40, with no
    // tolerance.
    EXPECT_EQ(TextWidth("ZIVEV"), 40 * size);
    EXPECT_EQ(TextHeight("ZIVEV"), 8 * size);
  }
}

}  // namespace
}  // namespace zelmor

// Where the picture goes in the window.
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace zelmor {
namespace {

TEST(Letterbox, PictureFitsCentredWithBars) {
  // The first flag picks square pixels, 640 by 350, over a 4:3 picture; the second allows only
  // whole multiples of that size.
  const PictureShape fourThree{false, false}, square{true, false};
  const PictureShape fourThreeWhole{false, true}, squareWhole{true, true};
  struct {
    const char* name;
    int w, h;
    PictureShape shape;
    PictureRect want;
  } cases[] = {
      {"4:3 window, 4:3", 1280, 960, fourThree, {0, 0, 1280, 960}},
      {"wide window: bars left and right", 1920, 1080, fourThree, {240, 0, 1440, 1080}},
      {"tall window: bars above and below", 800, 1000, fourThree, {0, 200, 800, 600}},
      {"square pixels in a 4:3 window", 1280, 960, square, {0, 130, 1280, 700}},
      {"square pixels, exact", 640, 350, square, {0, 0, 640, 350}},
      {"integer 4:3: whole multiples of 350 rows, 4:3 wide", 1920, 1080, fourThreeWhole, {260, 15, 1400, 1050}},
      {"integer 4:3 in a 4:3 window", 1280, 960, fourThreeWhole, {173, 130, 933, 700}},
      {"integer 4:3, the width decides", 1000, 1080, fourThreeWhole, {33, 190, 933, 700}},
      {"integer 4:3, exact at one", 467, 350, fourThreeWhole, {0, 0, 467, 350}},
      {"integer square", 1920, 1080, squareWhole, {0, 15, 1920, 1050}},
      {"integer square, odd window", 1000, 800, squareWhole, {180, 225, 640, 350}},
      {"integer, too small for one: fits anyway", 320, 240, fourThreeWhole, {0, 0, 320, 240}},
      {"integer 4:3, a column short of one: fits anyway", 466, 350, fourThreeWhole, {0, 0, 466, 350}},
      {"nothing to show in", 0, 480, fourThree, {0, 0, 0, 0}},
  };
  // Widths round to the nearest pixel and offsets round down. In 1280 by 960 with whole multiples,
  // two times 350 rows give 700, 933.33 columns become 933, and (1280 - 933) / 2 gives 173. One
  // multiple needs 466.67 columns, rounded to 467, so a window of 466 falls back to the plain fit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitPicture(c.w, c.h, c.shape), c.want);
  }
}

TEST(Letterbox, AnySizeKeepsTheShapeInsideTheWindow) {
  for (int w = 100; w < 2200; w += 37) {
    for (int h = 100; h < 1400; h += 41) {
      for (bool squarePixels : {false, true}) {
        // Whole multiples stay off here: they can leave bars on all four sides, as 1400 by 1050 in
        // 1920 by 1080 does, and then neither side would fill the window.
        const PictureShape shape{squarePixels, false};
        const PictureRect r = FitPicture(w, h, shape);
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << w << "x" << h;
        ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;  // as large as fits
        const double aspect = static_cast<double>(r.w) / r.h;
        const double want = squarePixels ? 640.0 / 350.0 : 4.0 / 3.0;
        // Whole-pixel sides cannot hold the ratio exactly, so the tolerance widens as the picture
        // shrinks: at 100 by 75 it is 4/3 * 2 / 75, about 0.036.
        ASSERT_NEAR(aspect, want, want * 2.0 / std::min(r.w, r.h)) << w << "x" << h;
      }
    }
  }
}

}  // namespace
}  // namespace zelmor

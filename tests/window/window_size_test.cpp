// The scale the window opens at on screens of different sizes.
#include "platform/sdl/window_size.h"

#include <gtest/gtest.h>

namespace zelmor {
namespace {

TEST(WindowScale, TheLargestThatFitsTheUsableAreaWithItsTitleBar) {
  struct Case {
    int asked, baseW, baseH, usableW, usableH, scale;
    bool note;
  } cases[] = {
      {0, 640, 480, 3840, 2160, 4, false},   // a 4K screen: 2560x1920
      {0, 640, 350, 3840, 2160, 6, false},   // square pixels: 3840x2100
      {0, 640, 480, 1920, 1053, 2, false},   // full HD less a panel
      {0, 640, 350, 1920, 1053, 2, false},   // 3 x 350 fits the rows, not with the title bar
      {0, 640, 480, 1024, 768, 1, false},
      {0, 640, 480, 600, 400, 1, false},     // nothing fits: the smallest
      {8, 640, 480, 1024, 768, 1, true},     // asked too large: reduced, and said
      {3, 640, 480, 3840, 2160, 3, false},   // asked and fitting: as asked
      {0, 640, 480, 0, 0, 2, false},         // the screen unknown
      {5, 640, 480, 0, 0, 5, false},
  };
  for (const Case& c : cases) {
    const WindowScale chosen = ChooseWindowScale(c.asked, "--scale N", c.baseW, c.baseH, c.usableW, c.usableH);
    EXPECT_EQ(chosen.scale, c.scale) << c.asked << " on " << c.usableW << "x" << c.usableH;
    EXPECT_EQ(!chosen.note.empty(), c.note) << chosen.note;
  }
  EXPECT_EQ(ChooseWindowScale(8, "--scale 8", 640, 480, 1024, 768).note,
            "--scale 8 does not fit the screen's 1024x768: the window opens at scale 1");
}

}  // namespace
}  // namespace zelmor

// What a tap on a touch screen means to the program, from how it looks at the keyboard.
#include "platform/web/touch_keys.h"

#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"

namespace zelmor {
namespace {

constexpr auto Text = DisplayMode::Text, Graphics = DisplayMode::Graphics;

// The program looks at the keyboard every `gap` microseconds, `count` times.
void PollEvery(TouchKeys& touch, int64_t& now, int64_t gap, int count) {
  for (int i = 0; i < count; ++i) touch.Polled(now += gap);
}

TEST(TouchKeys, ATapIsAKeyWhereverTheProgramLooksAtTheKeyboard) {
  TouchKeys touch;
  int64_t now = 0;
  // The title waits in ReadKey; a text screen does nothing but look at the keyboard.
  touch.Waiting(false);
  EXPECT_EQ(touch.Tap(Text, false, now), TapMeaning::Key);
  touch.WaitingDone();
  EXPECT_EQ(touch.Tap(Text, true, now), TapMeaning::Key);
  // A text screen still being revealed (waits between its looks) gets nothing.
  EXPECT_EQ(touch.Tap(Text, false, now), TapMeaning::Nothing);

  // Graphics before any look (the calibration): nothing.
  EXPECT_EQ(touch.Tap(Graphics, false, now += 3000000), TapMeaning::Nothing);
  // Whatever the pace of the looks: play's every tick (the key stops the marker), a panel's blink every
  // 200 ms or every 100 ms, a slow machine's look half a second ago.
  for (const int64_t gap : {10000, 100000, 200000, 500000}) {
    PollEvery(touch, now, gap, 5);
    EXPECT_EQ(touch.Tap(Graphics, false, now + gap / 2), TapMeaning::Key) << gap;
    EXPECT_EQ(touch.Tap(Graphics, false, now + gap), TapMeaning::Key) << gap;
  }
  // No look for longer (a fanfare, the calibration's waits): nothing.
  EXPECT_EQ(touch.Tap(Graphics, false, now + TouchKeys::kRecentPollMicros + 1), TapMeaning::Nothing);
}

TEST(TouchKeys, ReadingALineWantsThePhonesKeyboardUntilASingleKeyOrGraphics) {
  TouchKeys touch;
  touch.Waiting(true);
  touch.WaitingDone();
  // Between two questions of the form (a message shown, no line read) it is still typing.
  EXPECT_TRUE(touch.Typing());
  EXPECT_EQ(touch.Tap(Text, true, 0), TapMeaning::Typing);
  touch.Shown(Text);
  EXPECT_TRUE(touch.Typing());
  touch.Shown(Graphics);
  EXPECT_FALSE(touch.Typing());

  touch.Waiting(true);
  touch.Waiting(false);  // ReadKey outside a line
  EXPECT_FALSE(touch.Typing());
  EXPECT_EQ(touch.Tap(Text, false, 0), TapMeaning::Key);
}

TEST(TouchKeys, ASwipeIsTheCursorKeyOfItsDirection) {
  const struct {
    SwipeDirection direction;
    uint8_t scan;
  } cases[] = {{SwipeDirection::Up, ScanUp}, {SwipeDirection::Down, ScanDown},
               {SwipeDirection::Left, ScanLeft}, {SwipeDirection::Right, ScanRight}};
  for (const auto& c : cases) {
    const Keystroke key = TouchKeys::SwipeKey(c.direction);
    EXPECT_EQ(key.code, 0);
    EXPECT_EQ(key.scan, c.scan);
  }
  EXPECT_EQ(TouchKeys::SpaceKey().code, ' ');
}

}  // namespace
}  // namespace zelmor

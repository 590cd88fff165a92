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

TEST(TouchKeys, ATapIsTheKeyOfAScreenThatWaitsForOne) {
  TouchKeys touch;
  int64_t now = 0;
  // The title waits in ReadKey; a text screen does nothing but look at the keyboard.
  touch.Waiting(false);
  EXPECT_EQ(touch.Tap(Text, false), TapMeaning::Key);
  touch.WaitingDone();
  EXPECT_EQ(touch.Tap(Text, true), TapMeaning::Key);
  // A text screen still being revealed (waits between its looks) gets nothing.
  EXPECT_EQ(touch.Tap(Text, false), TapMeaning::Nothing);

  // Play looks at the keyboard every tick; a panel that blinks its prompt five times a second.
  PollEvery(touch, now, 10000, 20);
  EXPECT_EQ(touch.Tap(Graphics, false), TapMeaning::Nothing);
  PollEvery(touch, now, 200000, 2);
  EXPECT_EQ(touch.Tap(Graphics, false), TapMeaning::Key);
  // The key goes back to play: one tick later a tap is nothing again. Two looks in one idle wait are one.
  PollEvery(touch, now, 99000, 1);
  EXPECT_EQ(touch.Tap(Graphics, false), TapMeaning::Nothing);
  PollEvery(touch, now, 200000, 1);
  PollEvery(touch, now, 1000, 1);
  EXPECT_EQ(touch.Tap(Graphics, false), TapMeaning::Key);
}

TEST(TouchKeys, ReadingALineWantsThePhonesKeyboardUntilASingleKeyOrGraphics) {
  TouchKeys touch;
  touch.Waiting(true);
  touch.WaitingDone();
  // Between two questions of the form (a message shown, no line read) it is still typing.
  EXPECT_TRUE(touch.Typing());
  EXPECT_EQ(touch.Tap(Text, true), TapMeaning::Typing);
  touch.Shown(Text);
  EXPECT_TRUE(touch.Typing());
  touch.Shown(Graphics);
  EXPECT_FALSE(touch.Typing());

  touch.Waiting(true);
  touch.Waiting(false);  // ReadKey outside a line
  EXPECT_FALSE(touch.Typing());
  EXPECT_EQ(touch.Tap(Text, false), TapMeaning::Key);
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

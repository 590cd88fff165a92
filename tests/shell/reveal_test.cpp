// The rising reveal: what the screen shows at each of its 25 steps, its tones, and what it leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell/text_screens.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

using Screen = std::array<uint8_t, kTextBufferBytes>;

// A clock that moves only in Delay, keeping a copy of the text screen at every wait.
class SnapshotClock final : public Backend {
 public:
  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t deadline) override {
    Screen s;
    std::memcpy(s.data(), TheMachine().textBuffer, s.size());
    snapshots.push_back(s);
    if (deadline > now) now = deadline;
  }
  void PollInput() override {}
  void WaitForKey() override {}
  int64_t now = 0;
  std::vector<Screen> snapshots;
};

// A picture in which every cell differs from every other.
TextScreenImage MakeImage() {
  TextScreenImage image{};
  uint8_t* cells = image.bytes + kTextScreenHeaderBytes;
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = static_cast<uint8_t>('A' + i % 26);
    cells[2 * i + 1] = static_cast<uint8_t>(i / 26 + 1);
  }
  return image;
}

class Reveal : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallBackend(&clock_);
    TextMode(CO80);
    // Old content that the reveal must push out of the top.
    uint8_t* screen = TheMachine().textBuffer;
    for (int i = 0; i < kTextBufferBytes; i += 2) {
      screen[i] = static_cast<uint8_t>('a' + i / 160);
      screen[i + 1] = static_cast<uint8_t>(0x70 + i / 160 % 16);
    }
    std::memcpy(before_.data(), screen, before_.size());
    Game.CalibrationFactor = 1;
  }
  SnapshotClock clock_;
  Screen before_{};
  const TextScreenImage image_ = MakeImage();
};

TEST_F(Reveal, RisesOneRowPerStepWhileTheOldScreenLeavesAtTheTop) {
  RevealScreen(image_);
  ASSERT_EQ(clock_.snapshots.size(), 25u);
  const uint8_t* cells = image_.cells();
  for (int k = 1; k <= 25; ++k) {
    const Screen& s = clock_.snapshots[k - 1];
    for (int row = 1; row <= 25; ++row) {
      // Rows 26-k..25 show image rows 1..k; the rows above show the old rows k+1..25.
      const uint8_t* expected = row > 25 - k ? cells + (row - (26 - k)) * 160 : before_.data() + (row + k - 1) * 160;
      EXPECT_EQ(std::memcmp(s.data() + (row - 1) * 160, expected, 160), 0) << "step " << k << ", row " << row;
    }
  }
}

TEST_F(Reveal, LeavesTheImageTheCursorOnRow25AndTheColoursAsTheyWere) {
  SetTextAttr(0x1E);
  RevealScreen(image_);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, image_.cells(), kTextBufferBytes), 0);
  EXPECT_EQ(TextAttr(), 0x1E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(TheMachine().speakerHz, 0);
  // The colours are still in force: the next text comes out in them.
  GotoXY(1, 1);
  Write("Z");
  EXPECT_EQ(AttrAt(1, 1), 0x1E);
}

TEST_F(Reveal, ClimbsFrom20To100HzIn30MsStepsAfterFourSilentOnes) {
  Game.SoundOff = true;  // the reveal sounds anyway
  const int64_t start = clock_.now;
  RevealScreen(image_);
  for (int k = 1; k <= 25; ++k) {
    const int64_t middle = start + (k - 1) * 30'000 + 15'000;
    EXPECT_EQ(SpeakerHzAt(middle), k <= 4 ? 0 : 4 * k) << "step " << k;
  }
  EXPECT_EQ(SpeakerHzAt(start + 750'000), 0);
}

TEST_F(Reveal, LastsTwentyFiveStepsOfThirtyMsTimesTheFactor) {
  for (int factor : {0, 1, 3}) {
    Game.CalibrationFactor = static_cast<int16_t>(factor);
    const int64_t start = clock_.now;
    RevealScreen(image_);
    EXPECT_EQ(clock_.now - start, 25 * 30'000 * factor) << "factor " << factor;
    EXPECT_EQ(std::memcmp(TheMachine().textBuffer, image_.cells(), kTextBufferBytes), 0);
  }
}

}  // namespace
}  // namespace zelmor::shell_test

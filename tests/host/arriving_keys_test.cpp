// Keys on their way from the window or the page to the keyboard buffer: the PC keyboard's repeat of a
// held key, timed on the game's clock, and the host's keys handed over in the order they came.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/arriving_keys.h"
#include "platform/host/input_journal.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace zelmor {
namespace {

constexpr Keystroke kLeft{0, ScanLeft};
constexpr Keystroke kA{'a', 0};
constexpr int kLeftId = 1, kAId = 2;

struct Got {
  int code;
  int64_t ms;  // when it was handed over
  bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Got& g) { return out << "{" << g.code << " @" << g.ms << "}"; }

class ArrivingKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetJournal();
  }
  // The program looks at the keyboard every 10 ms from `from` to `to` and reads what it finds.
  void LookEvery10Ms(int64_t fromMs, int64_t toMs) {
    for (int64_t ms = fromMs; ms <= toMs; ms += 10) HandOverAt(ms);
  }
  void HandOverAt(int64_t ms) {
    keys.HandOver(false, ms * 1000);
    Machine& m = TheMachine();
    for (int i = 0; i < m.keyCount; ++i) {
      const Keystroke k = m.keys[(m.keyHead + i) % kKeyBufferSize];
      got.push_back({k.code != 0 ? k.code : k.scan, ms});
    }
    ClearKeyBuffer();
  }
  static std::vector<Got> Repeats(int code, int64_t pressMs, int count) {
    std::vector<Got> out;
    for (int k = 0; k < count; ++k) {
      const int64_t micros = pressMs * 1000 + 500'000 + (k * 10'000'000 + 54) / 109;
      out.push_back({code, (micros + 9999) / 10000 * 10});  // seen at the next look
    }
    return out;
  }

  ArrivingKeys keys;
  std::vector<Got> got;
};

TEST_F(ArrivingKeysTest, AKeyHeldForTwoSecondsGivesEighteenKeystrokesAtThePcRate) {
  keys.Press(kLeft, kLeftId, 0);
  LookEvery10Ms(0, 1990);
  keys.Release(kLeftId, 2'000'000);
  LookEvery10Ms(2000, 4000);
  std::vector<Got> expected = {{ScanLeft, 0}};
  for (const Got& g : Repeats(ScanLeft, 0, 17)) expected.push_back(g);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(keys.NextRepeatAt(), -1);
}

TEST_F(ArrivingKeysTest, OnlyTheKeyPressedLastRepeatsUntilItOrAnotherKeyPressStopsIt) {
  keys.Press(kLeft, kLeftId, 0);
  LookEvery10Ms(0, 190);
  keys.Press(kA, kAId, 200'000);
  LookEvery10Ms(200, 790);
  keys.Release(kLeftId, 800'000);  // the key that no longer repeats: "a" goes on
  LookEvery10Ms(800, 990);
  keys.Release(kAId, 1'000'000);
  LookEvery10Ms(1000, 2000);
  std::vector<Got> expected = {{ScanLeft, 0}, {'a', 200}};
  for (const Got& g : Repeats('a', 200, 4)) expected.push_back(g);
  EXPECT_EQ(got, expected);

  // Shift (a key with no keystroke) going down stops the repeat, and so does the window losing the focus.
  got.clear();
  keys.Press(kA, kAId, 3'000'000);
  LookEvery10Ms(3000, 3540);
  keys.PressOther(3'550'000);
  LookEvery10Ms(3550, 3990);
  keys.Press(kLeft, kLeftId, 4'000'000);
  LookEvery10Ms(4000, 4540);
  keys.ReleaseAll(4'550'000);
  LookEvery10Ms(4550, 6000);
  EXPECT_EQ(got, (std::vector<Got>{{'a', 3000}, {'a', 3500}, {ScanLeft, 4000}, {ScanLeft, 4500}}));
}

TEST_F(ArrivingKeysTest, RepeatsAreTimedByTheKeysTimesHoweverLateTheProgramLooks) {
  // The program looks at 0 and then only at 1500: the key came up at 650, after two repeats.
  keys.Press(kLeft, kLeftId, 0);
  HandOverAt(0);
  keys.Release(kLeftId, 650'000);
  HandOverAt(1500);
  EXPECT_EQ(got, (std::vector<Got>{{ScanLeft, 0}, {ScanLeft, 1500}, {ScanLeft, 1500}}));

  // A key that went down while the program was held (paused: its clock stood still at 2000) counts as
  // going down when the program went on.
  got.clear();
  HandOverAt(2000);
  keys.Press(kA, kAId, 2'700'000);
  HandOverAt(2000);
  HandOverAt(2490);
  HandOverAt(2500);
  EXPECT_EQ(got, (std::vector<Got>{{'a', 2000}, {'a', 2500}}));

  // Held for 3 s while the program looks only at the end: the buffer's 15 keystrokes, the rest lost.
  got.clear();
  keys.Press(kA, kAId, 10'000'000);
  keys.Release(kAId, 13'000'000);
  HandOverAt(14000);
  EXPECT_EQ(got.size(), static_cast<std::size_t>(kKeyBufferSize));
}

TEST_F(ArrivingKeysTest, AReplayTakesNoKeysAndIsStoppedByEscape) {
  keys.Press(kLeft, kLeftId, 0);
  EXPECT_FALSE(keys.HandOver(true, 2'000'000));
  EXPECT_EQ(TheMachine().keyCount, 0);
  keys.Press(Keystroke{KeyEscape, 0}, 3, 2'000'000);
  EXPECT_TRUE(keys.HandOver(true, 2'000'000));
}

}  // namespace
}  // namespace zelmor

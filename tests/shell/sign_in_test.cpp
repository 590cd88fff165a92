// The sign-in form: its answers, the number conversion of the speed, and the rejected answers' messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell/main_flow.h"
#include "shell/sign_in.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

// Only the first two characters count, so "100" gives 10 and "  7" is just two blanks. One leading
// blank, a plus sign or a $ for hexadecimal is accepted; a trailing blank or a negative value is
// not, though "-0" passes as 0.
TEST(SpeedAnswer, ConvertsTheFirstTwoCharactersLikeTheRunTime) {
  const struct {
    const char* typed;
    bool accepted;
    int16_t speed;
  } cases[] = {
      {"5", true, 5},   {"100", true, 10},  {" 7", true, 7},   {"+5", true, 5},   {"$F", true, 15},
      {"$f", true, 15}, {"0", true, 0},     {"99", true, 99},  {"-0", true, 0},   {"09", true, 9},
      {"7 ", false, 0}, {"", false, 0},     {" ", false, 0},   {"  7", false, 0}, {"-5", false, 0},
      {"-9", false, 0}, {"-", false, 0},    {"+", false, 0},   {"$", false, 0},   {"$G", false, 0},
      {"x", false, 0},  {"5x", false, 0},   {"\t5", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, which no case expects, so a rejected answer must be seen to store 0.
    int16_t speed = -1;
    EXPECT_EQ(ConvertSpeed(c.typed, speed), c.accepted) << '"' << c.typed << '"';
    EXPECT_EQ(speed, c.speed) << '"' << c.typed << '"';
  }
}

using SignIn = ShellTest;

TEST_F(SignIn, TheAnswersBecomeTheSettings) {
  const struct {
    const char* name;
    const char* speed;
    const char* sound;
    const char* storedName;
    int16_t storedSpeed;
    bool soundOff;
  } cases[] = {
      {"bob", "5", "Y", "Bob", 5, false},
      {"abcdefghijklmnopqrst", "100", "yes", "Abcdefghijklmno", 10, false},
      {"", "$F", "no", "", 15, true},
      {"1st o'bob", " 0", "n", "1st o'bob", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each pass clears what the previous answers left.
    ResetMachine();
    ResetGameState();
    const GameRun run = Play(std::string("Space \"") + c.name + "\" Enter \"" + c.speed + "\" Enter \"" + c.sound +
                             "\" Enter");
    EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
    EXPECT_EQ(Game.PlayerName, c.storedName);
    EXPECT_EQ(Game.SpeedSetting, c.storedSpeed);
    EXPECT_EQ(Game.tickDelay, c.storedSpeed);
    EXPECT_EQ(Game.speedText, std::to_string(c.storedSpeed));
    EXPECT_EQ(Game.SoundOff, c.soundOff);
    EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
    // Typed in white on red at the answer places, the name in full even where it is cut.
    const std::string name = c.name;
    // The switch to graphics leaves the form's cells in the text buffer, so they can still be read
    // here.
    EXPECT_EQ(TextAt(46, 9, static_cast<int>(name.size())), name);
    if (!name.empty()) {
      EXPECT_EQ(AttrAt(46, 9), 0x4F);
    }
    EXPECT_EQ(AttrAt(46, 12), 0x4F);
    EXPECT_EQ(AttrAt(46, 15), 0x4F);
  }
}

// When the first rejection's tone began.
int64_t FirstRejectionMicros() {
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) {
    if (edge.hz == 400) return edge.micros;
  }
  return -1;
}

TEST_F(SignIn, ARejectedSpeedBeepsShowsItsMessageForEightHundredMillisecondsAndAsksAgain) {
  const char* keys = "Space \"bob\" Enter \"x\" Enter \"7 \" Enter \"-5\" Enter \"5\" Enter \"Y\" Enter";
  Play(keys);
  EXPECT_EQ(Game.SpeedSetting, 5);
  int beeps = 0;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) beeps += edge.hz == 400 ? 1 : 0;
  EXPECT_EQ(beeps, 3);
  // The message went again in red on red; the last answer was typed over the rejected ones.
  EXPECT_EQ(TextAt(50, 12, 21), "Please enter a Number");
  // Foreground and background are both 4, which hides the text; the small e in "enter" tells this
  // erasing copy from the one shown.
  EXPECT_EQ(AttrAt(50, 12), 0x44);
  // Each answer starts at column 46: "-5" left its 5 in column 47, and the final "5" replaced only
  // the minus sign.
  EXPECT_EQ(TextAt(46, 12, 2), "55");
  const int64_t start = FirstRejectionMicros();
  // Stops here if no rejection was found (-1), as the times below are counted from it.
  ASSERT_GT(start, 0);
  EXPECT_EQ(SpeakerHzAt(start + 299'999), 400);
  EXPECT_EQ(SpeakerHzAt(start + 300'000), 0);

  // Seen in yellow on red until 800 ms after the beep began.
  for (const int64_t atMs : {start / 1000 + 1, start / 1000 + 800}) {
    SCOPED_TRACE(atMs);
    ResetMachine();
    ResetGameState();
    // The same keys and seed repeat the first run, cut off at this moment while the message still
    // stands.
    Run(RunZelmor, keys, 5000, atMs);
    EXPECT_EQ(TextAt(50, 12, 21), "Please Enter a Number");
    EXPECT_EQ(AttrAt(50, 12), 0x4E);
  }
}

TEST_F(SignIn, ASoundAnswerOtherThanYOrNIsRejected) {
  // The second Enter in a row gives an empty answer, rejected like "maybe"; "nope" is taken as no,
  // so there are two beeps and the sound ends up off.
  Play("Space \"bob\" Enter \"5\" Enter \"maybe\" Enter Enter \"nope\" Enter");
  EXPECT_TRUE(Game.SoundOff);
  int beeps = 0;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) beeps += edge.hz == 400 ? 1 : 0;
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(TextAt(50, 15, 16), "Please Enter Y/N");
  EXPECT_EQ(AttrAt(50, 15), 0x44);
  const int64_t start = FirstRejectionMicros();
  EXPECT_EQ(SpeakerHzAt(start + 300'000), 0);
}

}  // namespace
}  // namespace zelmor::shell_test

// The title menu and the text screens it leads to, played through the headless backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell/screens/text_screen_image.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

constexpr char kVersionLine[] = "V E R S I O N  2.2";
constexpr char kRulesPrompt[] = "Press any key for Title Screen";

// The screen equals `image`, except for `length` cells of `text` written at (column, row) in `attr`.
void ExpectScreen(const TextScreenImage& image, int column, int row, std::string_view text, uint8_t attr) {
  const uint8_t* screen = TheMachine().textBuffer;
  const uint8_t* cells = image.cells();
  const int first = ((row - 1) * 80 + column - 1) * 2;
  const int last = first + static_cast<int>(text.size()) * 2;
  int differences = 0;
  for (int i = 0; i < kTextBufferBytes; ++i) {
    if (i >= first && i < last) continue;
    if (screen[i] != cells[i] && ++differences <= 5) {
      ADD_FAILURE() << "cell " << i / 2 % 80 + 1 << "," << i / 160 + 1 << (i % 2 ? " attribute " : " character ")
                    << int{screen[i]} << " instead of " << int{cells[i]};
    }
  }
  EXPECT_EQ(TextAt(column, row, static_cast<int>(text.size())), text);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    EXPECT_EQ(AttrAt(column + i, row), attr) << "column " << column + i;
  }
}

void ExpectTitle() { ExpectScreen(TitleImage, 31, 24, kVersionLine, 0x46); }

using TitleMenu = ShellTest;

TEST_F(TitleMenu, EscapeEndsAtOnceLeavingTheTitle) {
  const GameRun run = Play("Esc");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  ExpectTitle();
  EXPECT_EQ(RevealCount(), 1);
  EXPECT_EQ(TheMachine().speakerHz, 0);
}

TEST_F(TitleMenu, StartUpHasReadTheHighScoresBeforeTheTitle) {
  Play("Esc");
  for (int i = 1; i <= TableSize; ++i) {
    EXPECT_EQ(Game.HighScoreTable[i].name, "NoName") << i;
    EXPECT_EQ(Game.HighScoreTable[i].score, 0) << i;
  }
}

TEST_F(TitleMenu, AnyOtherKeyMakesTheTitleRiseAgain) {
  const GameRun run = Play("\"x\" wait:100 Enter wait:100 F1 Esc");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  // The title, then once for x, once for Enter, twice for the two codes of F1.
  EXPECT_EQ(RevealCount(), 5);
  ExpectTitle();
}

struct RulesCase {
  const char* name;
  const char* keys;
  int reveals;  // title screens and the rules screen, up to the rules
};

class RulesFromTitle : public ShellTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(RulesFromTitle, ShowsTheRulesWithTheirPrompt) {
  const GameRun run = Play(GetParam().keys);
  // The rules wait for a key that never comes.
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  ExpectScreen(RulesImage, 25, 25, kRulesPrompt, 0x84);
  EXPECT_EQ(RevealCount(), GetParam().reveals);
}

INSTANTIATE_TEST_SUITE_P(Keys, RulesFromTitle,
                         ::testing::Values(RulesCase{"lower", "\"r\"", 2}, RulesCase{"upper", "\"R\"", 2},
                                           // Insert gives 0 (the title again), then 52h: "R".
                                           RulesCase{"insert", "Ins", 3}),
                         [](const ::testing::TestParamInfo<RulesCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(TitleMenu, RulesTakeOneCodeAndLeaveTheSecondToTheMenu) {
  // F1 on the rules: its 0 dismisses them, its scan code 3Bh is the menu's next key.
  const GameRun run = Play("\"r\" wait:50 F1");
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(Game.LastKey, 0x3B);
  EXPECT_EQ(RevealCount(), 4);  // title, rules, title, title
  ExpectTitle();
}

TEST_F(TitleMenu, HighScoresFromTheTitleAndBack) {
  const GameRun run = Play("\"s\" wait:50 \"x\"");
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(RevealCount(), 3);  // title, high scores, title
  ExpectTitle();
}

TEST_F(TitleMenu, QuittingTheGameEndsThroughTheFarewell) {
  // Escape in play, N in the end-of-game menu: the farewell waits for a key and leaves it unread.
  const GameRun run = Play("Space \"bob\" Enter \"5\" Enter \"y\" Enter wait:200 Esc wait:500 \"n\" wait:500 \"x\"");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  ExpectScreen(FarewellImage, 1, 1, "", 0);
  EXPECT_EQ(TheMachine().keyCount, 1);
}

TEST_F(TitleMenu, GraphicsFailureEndsBeforeTheTitle) {
  TheMachine().graphicsAvailable = false;
  const GameRun run = Play("Esc");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  EXPECT_NE(ScreenText().find("Graphics error"), std::string::npos) << ScreenText();
  EXPECT_EQ(RevealCount(), 0);
  EXPECT_TRUE(TheMachine().speakerTimeline.empty());
}

}  // namespace
}  // namespace zelmor::shell_test

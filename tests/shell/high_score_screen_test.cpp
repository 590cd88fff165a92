// The high-score screen from the title menu, and the high-score file as the whole program meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/pc/machine.h"
#include "shell/game_state.h"
#include "shell_harness.h"

namespace zelmor::shell_test {
namespace {

std::string DefaultFile() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "NoName\r\n 0.0000000000E+00\r\n";
  return text;
}

// A table of the player's own: scores of one to six digits.
const std::string kOwnFile =
    "Ann\r\n 1.2345600000E+05\r\nBob\r\n 9.9999000000E+04\r\nCy\r\n 1.2300000000E+03\r\nDi\r\n 5.0000000000E+02\r\n"
    "Ed\r\n 7.0000000000E+00\r\nFay\r\n 0.0000000000E+00\r\nGus\r\n 0.0000000000E+00\r\n";

using HighScoreScreen = ShellTest;

TEST_F(HighScoreScreen, ShowsTheTableOverItsPicture) {
  PutFile("zelmrec.dta", kOwnFile);
  const GameRun run = Play("\"s\"");
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  const char* names[] = {"Ann", "Bob", "Cy", "Di", "Ed", "Fay", "Gus"};
  const char* scores[] = {"12345", "99999", "1230 ", "500  ", " 7   ", " 0   ", " 0   "};
  for (int i = 0; i < 7; ++i) {
    const int row = 11 + 2 * i;
    EXPECT_EQ(TextAt(20, row, static_cast<int>(std::string(names[i]).size()) + 1), std::string(names[i]) + " ");
    EXPECT_EQ(TextAt(55, row, 5), scores[i]);
    EXPECT_EQ(AttrAt(20, row), 0x1F);
    EXPECT_EQ(AttrAt(55, row), 0x1F);
  }
  EXPECT_EQ(TextAt(27, 24, 24), "Press F1 to Reset Scores");
  EXPECT_EQ(AttrAt(27, 24), 0x1E);
  EXPECT_EQ(TextAt(32, 25, 13), "Press Any Key");
  EXPECT_EQ(AttrAt(32, 25), 0x84);
  EXPECT_EQ(TheMachine().cursorCol, 1);
  EXPECT_EQ(TheMachine().cursorRow, 1);
}

TEST_F(HighScoreScreen, F1ResetsAndSavesTheTableAndAnyOtherKeyDoesNot) {
  const struct {
    const char* key;
    bool resets;
  } cases[] = {{"F1", true}, {"F2", false}, {"Up", false}, {"Down", false}, {"PgDn", false},
               {"\"x\"", false}, {"Enter", false}, {"Esc", false}, {"Space", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ResetMachine();
    ResetGameState();
    PutFile("zelmrec.dta", kOwnFile);
    // S, the key on the high-score screen, then whatever the title menu reads next, then Escape.
    const GameRun run = Play(std::string("\"S\" wait:100 ") + c.key + " wait:100 Esc");
    EXPECT_EQ(run.end.exitCode, 0);
    EXPECT_EQ(FileText("zelmrec.dta"), c.resets ? DefaultFile() : kOwnFile);
    EXPECT_EQ(Game.HighScoreTable[1].name, c.resets ? "NoName" : "Ann");
  }
}

TEST_F(HighScoreScreen, TheSecondCodeOfAnExtendedKeyGoesToTheTitleMenu) {
  // The title, the high-score screen, the title after F1's 0, the title again for its 3Bh; then Escape.
  Play("\"S\" wait:100 F1 wait:100 Esc");
  EXPECT_EQ(RevealCount(), 4);
  ResetMachine();
  Play("\"S\" wait:100 Down wait:100 Esc");  // the table stays; the 50h goes to the title menu all the same
  EXPECT_EQ(RevealCount(), 4);
  ResetMachine();
  Play("\"S\" wait:100 \"x\" wait:100 Esc");
  EXPECT_EQ(RevealCount(), 3);
}

TEST_F(HighScoreScreen, AScoreThatIsNotANumberEndsTheProgramWithError106AndLeavesTheFile) {
  const std::string bad = "Ann\r\n 1.2345600000E+05\r\nBob\r\nninety\r\n";
  PutFile("zelmrec.dta", bad);
  const GameRun run = Play("Esc");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 106);
  EXPECT_NE(ScreenText().find("Run-time error 106: Invalid numeric format (file zelmrec.dta)"), std::string::npos)
      << ScreenText();
  EXPECT_EQ(FileText("zelmrec.dta"), bad);
  EXPECT_EQ(RevealCount(), 0);  // before the title
}

TEST_F(HighScoreScreen, StartUpWritesTheDefaultFileWhenThereIsNone) {
  Play("Esc");
  EXPECT_EQ(FileText("zelmrec.dta"), DefaultFile());
}

}  // namespace
}  // namespace zelmor::shell_test

// The end-of-game menu, opened over a game in progress: its tones and panel, the blinking answers, and what
// N, Y, S and R do with the table, the file and the next game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/frames.h"
#include "gfx/graphics_startup.h"
#include "platform/pc/backend.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "platform/dos/text_files.h"
#include "scores/high_scores.h"
#include "shell/end_menu.h"
#include "shell/game_state.h"
#include "shell/screens/text_screen_image.h"
#include "shell_harness.h"
#include "timer/interval_timer.h"

namespace zelmor::shell_test {
namespace {

const std::string kOwnFile =
    "Ann\r\n 9.0000000000E+02\r\nBob\r\n 5.0000000000E+02\r\nCy\r\n 3.0000000000E+02\r\n"
    "NoName\r\n 0.0000000000E+00\r\nNoName\r\n 0.0000000000E+00\r\nNoName\r\n 0.0000000000E+00\r\n"
    "NoName\r\n 0.0000000000E+00\r\n";
// The same with Zed's 700 entered.
const std::string kFileWithZed =
    "Ann\r\n 9.0000000000E+02\r\nZed\r\n 7.0000000000E+02\r\nBob\r\n 5.0000000000E+02\r\nCy\r\n 3.0000000000E+02\r\n"
    "NoName\r\n 0.0000000000E+00\r\nNoName\r\n 0.0000000000E+00\r\nNoName\r\n 0.0000000000E+00\r\n";

// The game the menu ends: level 4 part-cleared, with the run's best of 700.
struct GameAtEscape {
  const char* name = "Zed";
  int16_t lives = 3;
  bool soundOff = false;
};
GameAtEscape gGame;
int64_t gMenuOpenedMicros = 0;
bool gMenuReturned = false;

void OpenMenuDuringAGame() {
  TimerInit();
  LoadHighScores();
  InitGraphics();
  Game.PlayerName = gGame.name;
  Game.lives = gGame.lives;
  Game.livesText = std::to_string(gGame.lives);
  Game.SoundOff = gGame.soundOff;
  Game.SpeedSetting = 5;
  Game.speedText = "5";
  Game.tickDelay = 4;  // lowered at level 3
  Game.level = 4;
  Game.levelText = "4";
  Game.Score = 1700;
  Game.HighScore = 700;
  Game.PercentCleared = 70;  // above the first level's threshold
  Game.LevelBaseScore = 1000;
  Game.historyCount = 9;
  SetGraphMode(Game.graphMode);
  DrawPlayfieldFrame();
  DrawStatusBar();
  SetWriteMode(XORPut);  // as play leaves it
  gMenuOpenedMicros = TheBackend().NowMicros();
  gMenuReturned = false;
  EndOfGameMenu();
  gMenuReturned = true;
}

class EndMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    gGame = GameAtEscape{};
    PutFile("zelmrec.dta", kOwnFile);
  }
  GameRun Menu(std::string_view keys) { return Run(OpenMenuDuringAGame, keys); }
};

std::vector<SpeakerEdge> EdgesFrom(int64_t micros) {
  std::vector<SpeakerEdge> edges;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) {
    if (edge.micros >= micros) edges.push_back(edge);
  }
  return edges;
}

// When the next reveal after the menu opened began (its first audible tone, 20 Hz).
int64_t RevealAfterMenu() {
  for (const SpeakerEdge& edge : EdgesFrom(gMenuOpenedMicros)) {
    if (edge.hz == 20) return edge.micros - gMenuOpenedMicros;
  }
  return -1;
}

TEST_F(EndMenu, FourFallingSweepsThenThePanel) {
  Menu("");
  // Each tone stops as the next starts, at the same moment, so the timeline holds one edge a tone. The
  // panel's wipe spends no time headless, and ends silent.
  const std::vector<SpeakerEdge> edges = EdgesFrom(gMenuOpenedMicros);
  ASSERT_EQ(edges.size(), 25u);
  for (int sweep = 0; sweep < 4; ++sweep) {
    for (int tone = 0; tone < 6; ++tone) {
      const int i = sweep * 6 + tone;
      EXPECT_EQ(edges[i].hz, 380 - 60 * tone) << i;
      EXPECT_EQ(edges[i].micros, gMenuOpenedMicros + 40'000 * i) << i;
    }
  }
  EXPECT_EQ(edges[24].hz, 0);
  EXPECT_EQ(edges[24].micros, gMenuOpenedMicros + 960'000);
  // The panel: red, its shadow, the blue around it, and the texts on it.
  EXPECT_EQ(PixelOf(300, 230), Red);
  EXPECT_EQ(PixelOf(560, 245), Black);
  EXPECT_EQ(PixelOf(50, 50), Blue);
  int yellow = 0, green = 0;
  for (int y = 80; y <= 240; ++y) {
    for (int x = 110; x <= 555; ++x) {
      yellow += PixelOf(x, y) == Yellow ? 1 : 0;
      green += PixelOf(x, y) == Green ? 1 : 0;
    }
  }
  EXPECT_GT(yellow, 50);
  EXPECT_GT(green, 100);
}

TEST_F(EndMenu, WithoutSoundThePanelComesAtOnceAndTheLettersStillBlinkAtTheirPace) {
  gGame.soundOff = true;
  const GameRun run = Menu("\"s\"");
  EXPECT_EQ(EdgesFrom(gMenuOpenedMicros).front().hz, 20);  // no sweeps: the high-score screen's reveal is first
  // The S is there from the start and is read after the first cycle, hidden 100 ms and shown 100 ms.
  EXPECT_EQ(RevealAfterMenu(), 200'000 + 4 * 30'000);
  (void)run;
}

TEST_F(EndMenu, TheNameStandsCentredAboveTheQuestion) {
  for (const auto& [name, x] : {std::pair{"Abcdefghijklmno", 265}, std::pair{"Abcde", 295}}) {
    SCOPED_TRACE(name);
    ResetMachine();
    gGame.name = name;
    gGame.soundOff = true;
    Menu("");
    int left = 640;
    for (int y = 82; y < 105; ++y) {
      for (int px = 110; px < 555; ++px) {
        if (PixelOf(px, y) == Yellow && px < left) left = px;
      }
    }
    EXPECT_GE(left, x);
    EXPECT_LE(left, x + 4);
  }
}

TEST_F(EndMenu, YStartsANewGameAtLevelOneKeepingTheRunsBestAndSettings) {
  const struct {
    const char* key;
    int16_t livesBefore, livesAfter;
  } cases[] = {{"\"Y\"", 3, 6}, {"\"y\"", 0, 6}, {"\"Y\"", 8, 8}, {"\"x\" Up Esc \"y\"", 6, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ResetMachine();
    ResetGameState();
    gGame.lives = c.livesBefore;
    const GameRun run = Menu(c.key);
    EXPECT_TRUE(gMenuReturned);
    EXPECT_EQ(run.end.exitCode, 0);
    EXPECT_EQ(Game.lives, c.livesAfter);
    EXPECT_EQ(Game.livesText, std::to_string(c.livesAfter));
    EXPECT_EQ(Game.level, 1);
    EXPECT_EQ(Game.levelText, "1");
    EXPECT_EQ(Game.LevelBaseScore, 0);
    EXPECT_EQ(Game.Score, 0);
    EXPECT_EQ(Game.PercentCleared, 0);
    EXPECT_EQ(Game.tickDelay, 5);
    EXPECT_EQ(Game.historyCount, 0);
    EXPECT_EQ(Game.HighScore, 700);
    EXPECT_EQ(Game.PlayerName, "Zed");
    EXPECT_FALSE(Game.SoundOff);
    // A fresh field in graphics mode, drawn in copy mode; the file untouched.
    EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
    EXPECT_EQ(TheMachine().graph.writeMode, WriteMode::Copy);
    EXPECT_EQ(PixelOf(300, 200), Red);
    EXPECT_EQ(PixelOf(20, 200), Blue);
    EXPECT_EQ(FileText("zelmrec.dta"), kOwnFile);
  }
}

TEST_F(EndMenu, SShowsTheTableWithTheScoreButLeavesTheFile) {
  struct stat before {};
  stat("zelmrec.dta", &before);
  const GameRun run = Menu("\"s\"");
  EXPECT_EQ(run.end.reason, EndReason::KeysExhausted);
  EXPECT_EQ(TextAt(20, 13, 3), "Zed");
  EXPECT_EQ(TextAt(55, 13, 3), "700");
  EXPECT_EQ(TextAt(20, 15, 3), "Bob");
  EXPECT_EQ(Game.HighScoreTable[2].name, "Zed");
  struct stat after {};
  stat("zelmrec.dta", &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // every save makes a new file
  EXPECT_EQ(FileText("zelmrec.dta"), kOwnFile);
}

TEST_F(EndMenu, STwiceThenNRecordsTheScoreOnceAndEndsThroughTheFarewell) {
  const GameRun run = Menu("\"s\" wait:300 Space wait:300 \"S\" wait:300 Space wait:300 \"N\" wait:300 Space");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_FALSE(gMenuReturned);
  EXPECT_EQ(FileText("zelmrec.dta"), kFileWithZed);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, FarewellImage.cells(), kTextBufferBytes), 0);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
}

TEST_F(EndMenu, NWithAScoreThatBeatsNoEntryRewritesTheSameTable) {
  Game.HighScore = 0;
  gGame.name = "Low";
  const GameRun run = Run(
      [] {
        TimerInit();
        LoadHighScores();
        InitGraphics();
        Game.PlayerName = "Low";
        Game.HighScore = 0;
        EndOfGameMenu();
      },
      "\"n\" wait:300 Space");
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(FileText("zelmrec.dta"), kOwnFile);
}

TEST_F(EndMenu, InsertAndDeleteAnswerRAndSOneCycleLater) {
  gGame.soundOff = true;
  const struct {
    const char* key;
    int64_t revealAfter;
  } cases[] = {{"\"S\"", 200'000}, {"Del", 400'000}, {"\"R\"", 200'000}, {"Ins", 400'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ResetMachine();
    ResetGameState();
    gGame.soundOff = true;
    PutFile("zelmrec.dta", kOwnFile);
    Menu(c.key);
    // The high-score screen (S) is preceded by ClrScr; the sign-in (R) comes straight: both start with a
    // reveal, whose first audible tone is its fifth step.
    EXPECT_EQ(RevealAfterMenu(), c.revealAfter + 4 * 30'000);
  }
}

TEST_F(EndMenu, RAsksForSpeedAndSoundOnlyThenStartsANewGame) {
  gGame.soundOff = true;
  const GameRun run = Menu("\"r\" wait:300 \"x\" Enter \"7\" Enter \"y\" Enter");
  EXPECT_TRUE(gMenuReturned);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(Game.PlayerName, "Zed");
  EXPECT_EQ(Game.SpeedSetting, 7);
  EXPECT_EQ(Game.tickDelay, 7);
  EXPECT_EQ(Game.speedText, "7");
  EXPECT_FALSE(Game.SoundOff);
  EXPECT_EQ(Game.level, 1);
  EXPECT_EQ(Game.lives, 6);
  // The rejected speed beeped although the player had turned sound off.
  int beeps = 0;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) beeps += edge.hz == 400 ? 1 : 0;
  EXPECT_EQ(beeps, 1);
  // The form without its title and name question, and nothing typed on the name's row.
  EXPECT_EQ(TextAt(35, 6, 12), "S I G N  I N");
  for (int column = 35; column <= 46; ++column) EXPECT_EQ(AttrAt(column, 6), 0x00) << column;
  EXPECT_EQ(TextAt(21, 9, 22), "W H O  A R E  Y O U  ?");
  for (int column = 21; column <= 42; ++column) EXPECT_EQ(AttrAt(column, 9), 0x44) << column;
  const uint8_t* form = SignInImage.cells();
  for (int column = 43; column <= 72; ++column) {
    const int cell = ((9 - 1) * 80 + column - 1) * 2;
    EXPECT_EQ(CharAt(column, 9), form[cell]) << column;
    EXPECT_EQ(AttrAt(column, 9), form[cell + 1]) << column;
  }
  EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
  EXPECT_EQ(PixelOf(300, 200), Red);
}

using WholeGame = ShellTest;

TEST_F(WholeGame, FromTheTitleThroughACaptureToNTheBestScoreIsRecordedUnderTheNameTyped) {
  // One cut straight up the field, then Escape and N, and a key for the farewell.
  const GameRun run =
      Play("Space \"bob\" Enter \"1\" Enter \"Y\" Enter wait:300 Up wait:4000 Esc wait:1500 \"N\" wait:1000 Space");
  EXPECT_EQ(run.end.reason, EndReason::Halt);
  EXPECT_EQ(run.end.exitCode, 0);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, FarewellImage.cells(), kTextBufferBytes), 0);
  ASSERT_GT(Game.HighScore, 0);
  std::string expected = "Bob\r\n" + std::string(ExponentText(Game.HighScore).view()) + "\r\n";
  for (int i = 2; i <= 7; ++i) expected += "NoName\r\n 0.0000000000E+00\r\n";
  EXPECT_EQ(FileText("zelmrec.dta"), expected);
}

}  // namespace
}  // namespace zelmor::shell_test

// GameState's texts, their limits, and how the dump shows the state.
#include <gtest/gtest.h>

#include <string>

#include "shell/game_state.h"
#include "shell/game_state_json.h"

namespace zelmor {
namespace {

// At 26 letters this is longer than the limits of 15, 5 and 2 that it is used to test, but not
// than the table name's 255, which needs a longer string.
constexpr char kLong[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST(GameStateTexts, AreCutToTheirLimitOnAssignment) {
  GameState g;
  g.PlayerName = kLong;
  g.speedText = kLong;
  g.livesText = kLong;
  g.levelText = kLong;
  g.scoreText = kLong;
  g.highScoreText = kLong;
  g.percentText = kLong;
  EXPECT_EQ(g.PlayerName, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(g.speedText, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(g.livesText, "AB");
  EXPECT_EQ(g.levelText, "AB");
  EXPECT_EQ(g.scoreText, "ABCDE");
  EXPECT_EQ(g.highScoreText, "ABCDE");
  EXPECT_EQ(g.percentText, "AB");
  // A table name holds 255 characters, so a player's 15 always fit.
  std::string name(300, 'x');
  // The table is indexed from 1, so 7 is its last entry.
  g.HighScoreTable[7].name = name;
  EXPECT_EQ(g.HighScoreTable[7].name.size(), 255);
  g.HighScoreTable[1].name = g.PlayerName;
  EXPECT_EQ(g.HighScoreTable[1].name, "ABCDEFGHIJKLMNO");
  // A shorter text replaces a longer one completely.
  g.PlayerName = "Al";
  // Had only the first two characters been overwritten, this would read AlCDEFGHIJKLMNO.
  EXPECT_EQ(g.PlayerName, "Al");
}

TEST(GameStateTexts, HoldTheirLoadValues) {
  // A fresh object is used instead of the shared Game, so what other tests left there cannot
  // matter. Numbers and their texts are separate fields, which is why lives and livesText are both
  // checked.
  const GameState g;
  EXPECT_EQ(g.lives, 6);
  EXPECT_EQ(g.livesText, "6");
  EXPECT_EQ(g.levelText, "1");
  EXPECT_EQ(g.scoreText, "0");
  EXPECT_EQ(g.highScoreText, "0");
  EXPECT_EQ(g.percentText, "0");
  EXPECT_EQ(g.playerX, 320);
  EXPECT_EQ(g.playerY, 327);
  EXPECT_EQ(g.lineX1, 380);
  EXPECT_EQ(g.lineY1, 100);
  EXPECT_EQ(g.lineX2, 480);
  EXPECT_EQ(g.lineY2, 200);
}

TEST(GameStateJson, ShowsLiveEntriesAndUnicodeTexts) {
  // The dump reads the shared Game, so the state is reset before the test and again after it.
  ResetGameState();
  Game.PlayerName = "J\x81rgen \"Q\"";  // 81h is u-umlaut in code page 437
  // The history is filled from index 0 and historyCount is itself a live index, so a count of 1
  // shows entries 0 and 1.
  Game.historyCount = 1;
  Game.historyX1[0] = 11;
  Game.historyX1[1] = 12;
  Game.historyX1[2] = 13;  // beyond historyCount: not live
  // The trail starts at index 1, unlike the history: a count of 2 shows entries 1 and 2, and the
  // 999 at 3 must stay out.
  Game.trailCount = 2;
  Game.trailX[1] = 100;
  Game.trailX[2] = 104;
  Game.trailX[3] = 999;
  Game.probeCount = 1;
  Game.probes[1] = TrailProbe{323, 100, 323, 101};
  Game.Score = 1230;
  Game.PercentCleared = 0.1;
  Game.SoundOff = true;
  Game.LastKey = 0x48;
  const std::string json = GameStateJson();
  // The single byte 81h comes out as the two UTF-8 bytes C3 BC, and the quotes gain backslashes.
  EXPECT_NE(json.find("\"PlayerName\": \"J\xC3\xBCrgen \\\"Q\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"historyX1\": [11, 12]"), std::string::npos);
  EXPECT_NE(json.find("\"trailX\": [100, 104]"), std::string::npos);
  EXPECT_NE(json.find("\"probes\": [[323, 100, 323, 101]]"), std::string::npos);
  // The comma pins the end of the number; without it 12300 would match as well.
  EXPECT_NE(json.find("\"Score\": 1230,"), std::string::npos);
  EXPECT_NE(json.find("\"PercentCleared\": 0.1,"), std::string::npos);
  EXPECT_NE(json.find("\"SoundOff\": true"), std::string::npos);
  EXPECT_NE(json.find("\"LastKey\": 72"), std::string::npos);
  ResetGameState();
}

}  // namespace
}  // namespace zelmor

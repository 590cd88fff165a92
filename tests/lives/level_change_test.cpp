// The level change on a field set up by hand: the panel after levels 1-9 with its bonus and blinking
// prompt, the fresh field it leaves, the speed-up, the tones and waits, and the final panel after level 10.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lives_fixture.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"
#include "play/bouncing_line.h"
#include "play/level_change.h"
#include "shell/game_state.h"
#include "shell/screens/text_screen_image.h"

namespace zelmor::lives_test {
namespace {

using LevelChange = LivesTest;

constexpr Keystroke kUp{0, ScanUp};
constexpr Box kScoreValueBox{560, 0, 639, 29};
constexpr Box kBelowPanel{0, 251, 639, 349};  // the blue surround under the panel and its shadow

// Where a Triplex 2 text of the panel stands.
Box TextBox(int x, int y, const char* text) {
  SetTextStyle(TriplexFont, HorizDir, 2);
  return Box{x, y, x + TextWidth(text), y + TextHeight(text)};
}

TEST_F(LevelChange, TheBonusALifeTheSpeedUpAndAFreshFieldForTheNextLevel) {
  struct Case {
    int16_t level, tickDelay;
    Real score, highScore;
    int16_t newTickDelay;
    bool ads;  // "ORDER VERSION 3.0 FOR" / "A BONUS ROUND HERE" on odd new levels
    Real newHighScore;
    const char* highScoreText;
  } cases[] = {
      {1, 5, 660, 2000, 5, false, 2000, "2000"},
      {2, 5, 1660, 1700, 4, true, 2660, "2660"},  // the bonus raises the high score
      {2, 0, 1660, 1660, 0, true, 2660, "2660"},  // no faster than no wait at all
      {3, 5, 2600, 9000, 5, false, 9000, "9000"},
      {5, 3, 4520, 4520, 2, false, 5520, "5520"},
      {8, 1, 7700, 9990, 1, true, 9990, "9990"},
      {9, 2, 99600, 99600, 2, false, 100600, "10060"},  // cut to five characters
  };
  const Box prompt = TextBox(170, 180, "Press any key");
  const Box restOfPrompt{prompt.x1 + 2, prompt.y0, 520, prompt.y1};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    NewCase();
    Game.SoundOff = true;
    Game.level = c.level;
    Game.levelText = std::to_string(c.level);
    Game.tickDelay = c.tickDelay;
    Game.Score = c.score;
    Game.HighScore = c.highScore;
    Game.PercentCleared = 66;
    Game.lives = 3;
    Game.livesText = "3";
    clock_.PressAt(250'000, kUp);
    Frame shown, hidden;
    clock_.onWait = [&](const Wait&) {
      if (shown.empty()) shown = TakeFrame();
    };
    clock_.onPoll = [&] {
      if (hidden.empty() && !shown.empty()) hidden = TakeFrame();
    };
    CompleteLevel();
    clock_.onWait = nullptr;
    clock_.onPoll = nullptr;

    EXPECT_EQ(Game.level, c.level + 1);
    EXPECT_EQ(Game.levelText, std::to_string(c.level + 1));
    EXPECT_EQ(Game.tickDelay, c.newTickDelay);
    EXPECT_EQ(Game.Score, c.score + 1000);
    EXPECT_EQ(Game.LevelBaseScore, Game.Score);
    EXPECT_EQ(Game.PercentCleared, 0);
    EXPECT_EQ(Game.HighScore, c.newHighScore);
    EXPECT_EQ(Game.highScoreText, c.highScoreText);
    EXPECT_EQ(Game.lives, 4);
    EXPECT_EQ(Game.livesText, "4");
    EXPECT_EQ(WaitsMs(clock_.waits), (std::vector<int64_t>{100, 100, 100})) << "three blinks until the key";
    EXPECT_EQ(TheMachine().graph.writeMode, WriteMode::Xor) << "the marker was drawn";

    // The panel: the ads under it on odd new levels, the prompt's first three words blinking.
    EXPECT_EQ(CountColour(shown, kBelowPanel, Red) > 0, c.ads);
    EXPECT_GT(CountColour(shown, prompt, Green), 0);
    EXPECT_EQ(CountColour(hidden, prompt, Green), 0);
    EXPECT_GT(CountColour(hidden, restOfPrompt, Green), 0);
    EXPECT_GT(CountColour(hidden, TextBox(230, 210, "YOU GAINED A LIFE"), Yellow), 0);
    EXPECT_GT(CountColour(hidden, TextBox(170, 150, "You have completed level"), Cyan), 0);
    EXPECT_GT(CountColour(hidden, Box{112, 95, 140, 240}, Yellow), 0) << "1000 BONUS on the left";
    EXPECT_GT(CountColour(hidden, Box{515, 95, 553, 240}, Yellow), 0) << "1000 BONUS on the right";

    // The field of a new game with the new numbers, and the score drawn; the percentage waits for the
    // first capture. The key stays for the game loop.
    const Frame after = TakeFrame();
    EXPECT_GT(CountColour(after, kScoreValueBox, White), 0);
    StartGame();
    EXPECT_EQ(CountDifferences(TakeFrame(), after, kScoreValueBox), 0);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), ScanUp);
  }
}

std::vector<Tone> Fanfare(int ms) {
  std::vector<Tone> tones;
  for (int i = 0; i < 4; ++i) {
    for (int hz = 180; hz < 420; hz += 60) tones.push_back({hz, ms});
  }
  return tones;
}

TEST_F(LevelChange, TonesOnlyWithSoundWhileTheBlinkingWaitsAlways) {
  struct Case {
    bool soundOff;
    int16_t factor;
    int16_t level;
  } cases[] = {{false, 1, 1}, {true, 1, 1}, {false, 2, 4}, {true, 2, 4}, {false, 1, 10}, {true, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SoundOff " << c.soundOff << ", factor " << c.factor << ", level "
                                    << c.level);
    NewCase();
    Game.SoundOff = c.soundOff;
    Game.CalibrationFactor = c.factor;
    Game.level = c.level;
    std::vector<Tone> tones;
    if (!c.soundOff) {
      tones = Fanfare(40 * c.factor);
      if (c.level == 10) {
        for (int hz = 100; hz < 700; hz += 60) tones.push_back({hz, 60 * c.factor});
      } else {
        for (int i = 0; i < 3; ++i) {
          tones.push_back({100, 40 * c.factor});
          tones.push_back({300, 40 * c.factor});
        }
      }
    }
    std::vector<int64_t> waits;
    int64_t blinkStart = 0;
    for (const Tone& t : tones) {
      waits.push_back(t.ms);
      blinkStart += t.ms;
    }
    // Two blinks, then the key.
    waits.push_back(100 * c.factor);
    waits.push_back(100 * c.factor);
    clock_.PressAt((blinkStart + 150 * c.factor) * 1000, Keystroke{'x', 0});
    clock_.PressAt((blinkStart + 150 * c.factor) * 1000, Keystroke{'y', 0});
    std::vector<SpeakerEdge> edges = ToneEdges(0, tones);
    try {
      CompleteLevel();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(c.level, 10) << "only the last level ends the program";
      EXPECT_EQ(end.exitCode, 0);
      // The farewell screen rises with its tones, which always play: 4 x k Hz, the first four too low.
      std::vector<Tone> rise;
      for (int k = 5; k <= 25; ++k) rise.push_back({4 * k, 30 * c.factor});
      for (int k = 1; k <= 25; ++k) waits.push_back(30 * c.factor);
      const int64_t riseStart = (blinkStart + 200 * c.factor + 4 * 30 * c.factor) * 1000;
      for (const SpeakerEdge& edge : ToneEdges(riseStart, rise)) edges.push_back(edge);
    }
    EXPECT_EQ(WaitsMs(clock_.waits), waits);
    ExpectTimeline(edges);
  }
}

TEST_F(LevelChange, TheLastLevelEndsThroughTheFarewellScreenWithoutTheBonus) {
  StartGame();
  Game.SoundOff = true;
  Game.level = 10;
  Game.levelText = "10";
  Game.Score = 10500;
  Game.HighScore = 10500;
  Game.lives = 2;
  clock_.PressAt(350'000, Keystroke{'x', 0});
  clock_.PressAt(2'000'000, Keystroke{'y', 0});
  Frame panel;
  clock_.onWait = [&](const Wait&) {
    if (panel.empty()) panel = TakeFrame();
  };
  ProgramEnd end{EndReason::TimeLimit, -1};
  try {
    CompleteLevel();
  } catch (const ProgramEnd& e) {
    end = e;
  }
  clock_.onWait = nullptr;
  EXPECT_EQ(end.reason, EndReason::Halt);
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(Game.LastKey, 'x') << "the key that ends the panel is read";
  EXPECT_EQ(TheMachine().keyCount, 1) << "the farewell screen's key stays unread";
  EXPECT_EQ(clock_.now, 2'000'000) << "the farewell screen waited for its own key";
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);
  EXPECT_EQ(std::memcmp(TheMachine().textBuffer, FarewellImage.cells(), kTextBufferBytes), 0);
  EXPECT_EQ(Game.level, 10);
  EXPECT_EQ(Game.Score, 10500);
  EXPECT_EQ(Game.lives, 2);

  // The final panel: "You have completed the game", the blinking prompt, the ad under the panel.
  EXPECT_GT(CountColour(panel, TextBox(180, 170, "You have completed the game"), Green), 0);
  EXPECT_GT(CountColour(panel, TextBox(260, 210, "Press any key"), LightBlue), 0);
  EXPECT_GT(CountColour(panel, kBelowPanel, Red), 0);
  EXPECT_EQ(CountColour(panel, Box{112, 95, 140, 240}, Yellow), 0) << "no bonus";
}

// A key that does not steer, pressed on the pass of the capture that completes the level, lets the line tick
// on in the game loop, so the level can end with the line's tail on the screen.
TEST_F(LevelChange, TheLinesOldTailLeavesNoMarkOnTheNewField) {
  NewCase();
  Game.SoundOff = true;
  Game.PercentCleared = 66;
  for (int i = 0; i < 14; ++i) LineSegment(100 + 20 * i, 60, 140 + 20 * i, 280, 1 + i % 4);
  ASSERT_EQ(Game.historyCount, 14);
  clock_.PressAt(250'000, kUp);
  CompleteLevel();
  EXPECT_EQ(Game.historyCount, 0);

  // Twenty ticks on, only the line's own tail is on the field: drawn once more, it is gone.
  for (int i = 0; i < 20; ++i) TickLine();
  SetLineStyle(SolidLn, 0, 2);
  for (int i = 1; i <= Game.historyCount; ++i) {
    SetColor(Game.historyColor[i]);
    Line(Game.historyX1[i], Game.historyY1[i], Game.historyX2[i], Game.historyY2[i]);
  }
  const Box field{40, 30, 600, 321};
  EXPECT_EQ(CountColour(TakeFrame(), field, Red), (field.x1 - field.x0 + 1) * (field.y1 - field.y0 + 1));
}

}  // namespace
}  // namespace zelmor::lives_test

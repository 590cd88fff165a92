// A game as a link: every regression game goes into a link and comes out byte for byte, and a link with
// any one character changed, or with any part of its tail cut off, is refused as damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/replay_link.h"

namespace zelmor {
namespace {

std::vector<std::string> RegressionGames() {
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(ZELMOR_SOURCE_DIR "/tests/replay/games")) {
    if (entry.path().extension() != ".replay") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

std::string Game(const std::string& link) {
  std::string error;
  const auto text = RecordingFromLink(link, error);
  EXPECT_TRUE(text) << error;
  return text.value_or("");
}

TEST(ReplayLink, CarriesEveryRegressionGameByteForByte) {
  const std::vector<std::string> games = RegressionGames();
  ASSERT_GE(games.size(), 5u);
  for (const std::string& game : games) {
    const std::string link = ReplayLink(game, "https://example.org/zelmor/");
    EXPECT_EQ(link.rfind("https://example.org/zelmor/#replay=1.", 0), 0u) << link.substr(0, 60);
    EXPECT_TRUE(IsReplayLink(link));
    EXPECT_EQ(Game(link), game);
    // The fragment alone, and a link as a line of a file or a chat, with blanks around it.
    EXPECT_EQ(Game(link.substr(link.find('#') + 1)), game);
    EXPECT_EQ(Game("  " + link + "\r\n"), game);
  }
  EXPECT_FALSE(IsReplayLink("game.replay"));
  EXPECT_FALSE(IsReplayLink("zelmor-replay 1\nseed 1 fixed\n"));
}

// A small game, so that every character of its link can be tried.
std::string ShortLink() {
  std::ifstream in(ZELMOR_SOURCE_DIR "/tests/replay/games/window-game.replay", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ReplayLink(text.str());
}

TEST(ReplayLink, RefusesEveryChangedCharacter) {
  static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const std::string link = ShortLink();
  const std::size_t data = link.find("#replay=1.") + 10;
  for (std::size_t at = data; at < link.size(); ++at) {
    for (const char c : std::string_view(kCharacters)) {
      if (c == link[at]) continue;
      std::string damaged = link;
      damaged[at] = c;
      std::string error;
      ASSERT_FALSE(RecordingFromLink(damaged, error)) << "character " << at << " changed to " << c;
      ASSERT_EQ(error.rfind("the link is damaged: ", 0), 0u) << error;
    }
  }
  std::string error;
  std::string damaged = link;
  damaged[data + 7] = '+';  // plain base64's, not the link's
  EXPECT_FALSE(RecordingFromLink(damaged, error));
  EXPECT_NE(error.find("\"+\" is no character"), std::string::npos) << error;
}

TEST(ReplayLink, RefusesEveryCutTail) {
  const std::string link = ShortLink();
  const std::size_t data = link.find("#replay=1.") + 10;
  for (std::size_t length = data; length < link.size(); ++length) {
    std::string error;
    ASSERT_FALSE(RecordingFromLink(link.substr(0, length), error)) << "cut to " << length;
    ASSERT_EQ(error.rfind("the link is damaged: ", 0), 0u) << error;
  }
}

TEST(ReplayLink, SaysWhatIsWrongWithOtherLinks) {
  const std::string link = ShortLink();
  const std::size_t version = link.find("#replay=1.") + 8;
  const struct {
    std::string link;
    const char* says;
  } cases[] = {
      {link.substr(0, version) + "2" + link.substr(version + 1), "version 2, by a newer ZELMOR; this program plays version 1"},
      {link.substr(0, version) + "12" + link.substr(version + 1), "version 12, by a newer ZELMOR"},
      {link.substr(0, version) + "0" + link.substr(version + 1), "version 0; this program plays version 1"},
      {link.substr(0, version) + "x" + link.substr(version + 1), "not a link to a ZELMOR game"},
      {"http://127.0.0.1:8080/#replay=", "not a link to a ZELMOR game"},
      {"http://127.0.0.1:8080/#replay=1.", "the link is damaged: its end is cut off"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(RecordingFromLink(c.link, error)) << c.link.substr(0, 60);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // A whole link whose recording is no recording: refused as a damaged file is, with its line.
  Replay replay;
  std::string error;
  EXPECT_FALSE(LoadReplay(ReplayLink("zelmor-replay 1\nseed 1 fixed\nkey x\n"), replay, error));
  EXPECT_EQ(error, "the link: line 3: key needs 4 numbers: POLLS CODE SCAN MICROS");
}

}  // namespace
}  // namespace zelmor

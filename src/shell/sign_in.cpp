// (stub until the sign-in dialog lands: the form and its three answers, without the checks and messages;
// an unreadable speed counts as 5)
#include "shell/sign_in.h"

#include <charconv>
#include <string_view>

#include "platform/console.h"
#include "platform/graph.h"
#include "shell/game_state.h"
#include "shell/screens/text_screen_image.h"
#include "shell/text_screens.h"

namespace zelmor {

namespace {

constexpr int16_t kStubSpeed = 5;

bool ParseSpeed(std::string_view text, int16_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = static_cast<int16_t>(negative ? -v : v);
  return true;
}

}  // namespace

void SignInDialog() {
  RestoreCrtMode();
  RevealScreen(SignInImage);
  TextColor(White);
  TextBackground(Red);
  if (Game.LastKey != 'R') {
    GotoXY(46, 9);
    Game.PlayerName = ReadLn();
    if (!Game.PlayerName.empty()) {
      Game.PlayerName[0] = static_cast<char>(UpCase(static_cast<uint8_t>(Game.PlayerName[0])));
    }
  }
  GotoXY(46, 12);
  int16_t speed = kStubSpeed;
  if (!ParseSpeed(ReadLn().substr(0, 2), speed)) speed = kStubSpeed;
  Game.tickDelay = speed;
  Game.SpeedSetting = speed;
  char text[8];
  const auto written = std::to_chars(text, text + sizeof text, speed);
  Game.speedText = std::string_view(text, static_cast<std::size_t>(written.ptr - text));
  GotoXY(46, 15);
  const std::string_view sound = ReadLn();
  Game.SoundOff = !sound.empty() && UpCase(static_cast<uint8_t>(sound[0])) == 'N';
}

}  // namespace zelmor

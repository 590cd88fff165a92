#include "shell/sign_in.h"

#include <cstdint>
#include <string_view>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "shell/game_state.h"
#include "shell/number_texts.h"
#include "shell/screens/text_screen_image.h"
#include "shell/text_screens.h"

namespace zelmor {

namespace {

// The answer places of the form, and where a rejected answer's message appears.
constexpr int kAnswerColumn = 46, kMessageColumn = 50;
constexpr int kNameRow = 9, kSpeedRow = 12, kSoundRow = 15;
constexpr std::size_t kSpeedKept = 2;  // characters of the speed answer that count

constexpr uint16_t kRejectHz = 400;
constexpr int kRejectToneMs = 300, kRejectQuietMs = 500;  // the message stays 800 ms, the tone the first 300

constexpr uint8_t kCarriageReturn = 13;  // what a character read from an empty line is

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The run-time's conversion of a text to a whole number: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing after them.
bool ConvertNumber(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  int v = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) return false;
    v = v * base + digit;
  }
  value = negative ? -v : v;
  return true;
}

// A beep and a message beside the answer; the message goes again (written over in red on red) before the
// answer is asked anew. The beep sounds whether or not the player wants sound.
void RejectAnswer(int row, std::string_view message, std::string_view hider) {
  Sound(kRejectHz);
  GotoXY(kMessageColumn, row);
  TextColor(Yellow);
  Write(message);
  Delay(static_cast<uint16_t>(Game.CalibrationFactor * kRejectToneMs));
  NoSound();
  Delay(static_cast<uint16_t>(Game.CalibrationFactor * kRejectQuietMs));
  TextColor(Red);
  GotoXY(kMessageColumn, row);
  Write(hider);
  TextColor(White);
}

}  // namespace

bool ConvertSpeed(std::string_view answer, int16_t& speed) {
  int value = 0;
  // A negative speed would make every pause of play last over a minute, so it counts as no number.
  if (!ConvertNumber(answer.substr(0, kSpeedKept), value) || value < 0) {
    speed = 0;
    return false;
  }
  speed = static_cast<int16_t>(value);
  return true;
}

void SignInDialog() {
  RestoreCrtMode();
  RevealScreen(SignInImage);
  if (Game.LastKey != 'R') {
    TextColor(White);
    TextBackground(Red);
    GotoXY(kAnswerColumn, kNameRow);
    Game.PlayerName = ReadLn();
    if (!Game.PlayerName.empty()) {
      Game.PlayerName[0] = static_cast<char>(UpCase(static_cast<uint8_t>(Game.PlayerName[0])));
    }
  } else {
    // Asked again for speed and sound only: the title and the name question disappear into their
    // background, and the name stays as it was.
    TextColor(Black);
    TextBackground(Black);
    GotoXY(35, 6);
    Write("S I G N  I N");
    TextColor(Red);
    TextBackground(Red);
    GotoXY(21, kNameRow);
    Write("W H O  A R E  Y O U  ?");
    TextColor(White);
    TextBackground(Red);
  }

  for (;;) {
    GotoXY(kAnswerColumn, kSpeedRow);
    if (ConvertSpeed(ReadLn(), Game.tickDelay)) break;
    RejectAnswer(kSpeedRow, "Please Enter a Number", "Please enter a Number");
  }
  Game.SpeedSetting = Game.tickDelay;
  Game.speedText = IntText(Game.tickDelay).view();

  uint8_t sound = 0;
  for (;;) {
    GotoXY(kAnswerColumn, kSoundRow);
    const std::string_view answer = ReadLn();
    sound = UpCase(answer.empty() ? kCarriageReturn : static_cast<uint8_t>(answer[0]));
    if (sound == 'Y' || sound == 'N') break;
    RejectAnswer(kSoundRow, "Please Enter Y/N", "Please Enter Y/N");
  }
  Game.SoundOff = sound != 'Y';
}

}  // namespace zelmor

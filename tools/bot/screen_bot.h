// A player that sees only the screen: it looks at the framebuffer (and the text screen) at the display's
// rate, finds the marker, the claimed and the open field and the bouncing line there, plans cuts (U and L
// shapes from the border of the open field), and times its cursor keys to the marker's steps, which it
// learns from watching the marker move. It plays one game per program run: Space at the title, its name,
// speed and "N" (no sound) at the sign-in, N on every message panel (the level panels take any key, the
// end-of-game menu then ends the game), Space at the farewell.
//
// BotBackend runs the program on a virtual clock, shows the bot a frame every 1/70 s of it and hands the
// bot's keys to the program when their moment comes, as a person's keys come during a wait.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/pc/backend.h"
#include "platform/pc/machine.h"

namespace zelmor::bot {

struct BotSettings {
  int speed = 20;            // the speed answer of the sign-in (3 and above: below, the ticks have no wait)
  std::string name = "BOT";  // the name answer
};

struct Press {
  int64_t at = 0;  // virtual micros
  Keystroke key;
};

class ScreenBot {
 public:
  ScreenBot();
  ~ScreenBot();
  ScreenBot(const ScreenBot&) = delete;
  ScreenBot& operator=(const ScreenBot&) = delete;

  // A new program run.
  void Start(const BotSettings& settings);
  // Looks at the screen as it stands at `now` and plans keys (at `now` or later, in time order).
  void Look(int64_t now);
  std::deque<Press>& Presses();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class BotBackend final : public Backend {
 public:
  BotBackend(ScreenBot& bot, int64_t limitMicros) : bot_(bot), limit_(limitMicros) {}

  int64_t NowMicros() override { return clock_; }
  void WaitUntil(int64_t deadline) override;
  void PollInput() override { Deliver(); }
  void WaitForKey() override;

 private:
  void Deliver();

  ScreenBot& bot_;
  int64_t limit_;
  int64_t clock_ = 0;
  int64_t nextFrame_ = 0;
};

constexpr int64_t kFrameMicros = 14286;  // 1/70 s, the rate at which the bot looks at the screen

}  // namespace zelmor::bot

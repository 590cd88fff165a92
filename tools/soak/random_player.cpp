// The random player: keys at random times for what the program shows -- Space or the letters in the
// title menu, the three answers of the sign-in (speeds 0 to 30, sound on or off, and sometimes a wrong
// answer), cursor keys in play, every answer of the end-of-game menu, now and then Ctrl-Break -- and the
// soak's backend, a virtual clock that hands the player's keys to the program.
#include "random_player.h"

#include <algorithm>
#include <deque>
#include <random>
#include <string>

#include "platform/dos/program_end.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "run_state.h"

namespace zelmor::soak {
namespace {

struct Press {
  int64_t at = 0;  // virtual micros
  Keystroke key;
  bool isBreak = false;
};

class Player {
 public:
  void Start(uint64_t seed) {
    random_.seed(seed);
    presses_.clear();
  }
  std::deque<Press>& Presses() { return presses_; }

  // Plans the next keys, from `now`, for what the program shows.
  void Plan(int64_t now) {
    const Machine& m = TheMachine();
    at_ = now + WaitMs(m.mode == DisplayMode::Graphics && !gRun.inEndMenu ? 900 : 400) * 1000;
    if (Chance(1, 20000) && !gRun.breakSent) {
      presses_.push_back({at_, {}, true});
      gRun.breakSent = true;
      return;
    }
    if (gRun.inSignIn) return PlanSignIn();
    if (gRun.inEndMenu) {
      if (m.mode == DisplayMode::Text) return AnyKey();  // the table, shown by S
      static constexpr char kAnswers[] = {'N', 'Y', 'Y', 'S', 'R', 'y', 'r', 's', 'n'};
      if (Chance(1, 6)) return AnyKey();  // not an answer: the menu blinks on
      return Type(std::string(1, kAnswers[Pick(sizeof kAnswers)]));
    }
    if (gRun.inLevelPanel) return Chance(1, 2) ? Cursor() : AnyKey();
    if (m.mode == DisplayMode::Text) {
      // The title menu, the rules or the table.
      const int r = Pick(100);
      if (r < 72) return Type(" ");
      if (r < 80) return Type(Chance(1, 2) ? "R" : "r");
      if (r < 88) return Type(Chance(1, 2) ? "S" : "s");
      if (r < 90) return Key({0, ScanF1});
      if (r < 91) return Type("\x1b");
      return AnyKey();
    }
    // Play.
    const int r = Pick(1000);
    if (r < 930) return Cursor();
    if (r < 950) return Type(std::string(1, "HPMK"[Pick(4)]));
    if (r < 955) return Type("\x1b");
    return AnyKey();
  }

 private:
  bool Chance(int in, int of) { return Pick(of) < in; }
  int Pick(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_)); }
  // A wait of mostly short, sometimes long time, with this mean.
  int64_t WaitMs(double mean) {
    if (Chance(1, 8)) return 0;
    return static_cast<int64_t>(std::exponential_distribution<double>(1.0 / mean)(random_));
  }
  void Key(Keystroke key) { presses_.push_back({at_, key, false}); }
  void Type(const std::string& text) {
    for (const char c : text) {
      Key({static_cast<uint8_t>(c), 0});
      at_ += WaitMs(60) * 1000;
    }
  }
  void Cursor() {
    static constexpr uint8_t kScans[] = {ScanUp, ScanDown, ScanLeft, ScanRight};
    Key({0, kScans[Pick(4)]});
  }
  void AnyKey() {
    if (Chance(1, 4)) return Key({0, static_cast<uint8_t>(Pick(256))});
    Key({static_cast<uint8_t>(1 + Pick(255)), 0});
  }
  // The three answers: a name, a speed from 0 to 30 (now and then a wrong one), sound Y or N.
  void PlanSignIn() {
    std::string name;
    const int length = Pick(20);
    for (int i = 0; i < length; ++i) name += static_cast<char>(Chance(1, 10) ? 128 + Pick(127) : 'a' + Pick(26));
    if (Chance(1, 30)) name += "\b\b";
    Type(name + "\r");
    static const char* const kWrongSpeeds[] = {"", "x", "-1", "99999", "$1F", " 7", "3.5"};
    Type((Chance(1, 10) ? std::string(kWrongSpeeds[Pick(7)]) : std::to_string(Pick(31))) + "\r");
    static const char* const kSounds[] = {"Y", "N", "y", "n", "Y", "N", "maybe", ""};
    Type(std::string(kSounds[Pick(8)]) + "\r");
  }

  std::mt19937_64 random_;
  std::deque<Press> presses_;
  int64_t at_ = 0;
};
Player gPlayer;

}  // namespace

void StartPlayer(uint64_t seed) { gPlayer.Start(seed); }

void SoakBackend::WaitUntil(int64_t deadline) {
  if (deadline > limit_) {
    clock_ = std::max(clock_, limit_);
    EndRun(EndReason::TimeLimit);
  }
  clock_ = std::max(clock_, deadline);
  Deliver();
}

void SoakBackend::WaitForKey() {
  Machine& m = TheMachine();
  for (;;) {
    Deliver();
    if (m.keyCount > 0 || m.breakPending) return;
    if (gPlayer.Presses().empty()) gPlayer.Plan(clock_);
    if (gPlayer.Presses().empty()) continue;
    const int64_t at = gPlayer.Presses().front().at;
    if (at > limit_) {
      clock_ = limit_;
      EndRun(EndReason::TimeLimit);
    }
    clock_ = std::max(clock_, at);
  }
}

void SoakBackend::Deliver() {
  std::deque<Press>& presses = gPlayer.Presses();
  if (presses.empty()) gPlayer.Plan(clock_);
  while (!presses.empty() && presses.front().at <= clock_) {
    const Press& press = presses.front();
    if (press.isBreak) {
      PressCtrlBreak();
    } else if (!PushKeystroke(press.key)) {
      return;  // the buffer is full: the rest waits
    }
    presses.pop_front();
  }
}

}  // namespace zelmor::soak

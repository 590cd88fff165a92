// Setting up play by hand: a field drawn by the frame routines, the marker stepped and the trail laid
// exactly as the movement loop lays them, the bouncing line's segments drawn into its history, and a clock
// that notes every wait and can press a key at a set moment.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "../shell/shell_harness.h"
#include "platform/pc/backend.h"
#include "platform/pc/machine.h"

namespace zelmor::lives_test {

struct Wait {
  int64_t atMicros, micros;
};

class StageClock final : public Backend {
 public:
  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t deadline) override;
  void PollInput() override;
  void WaitForKey() override;

  // Back to clock 0 with no waits, no keys and no hooks.
  void Reset();
  // A keystroke arrives at `atMicros` (in the order given).
  void PressAt(int64_t atMicros, Keystroke key) { keys.push_back({atMicros, key}); }

  int64_t now = 0;
  int64_t untilMicros = 120'000'000;        // a run that waits longer is ended (a menu waiting for keys)
  std::vector<Wait> waits;
  std::function<void(const Wait&)> onWait;  // called at the end of each wait
  std::function<void()> onPoll;             // called on each look at the keyboard

 private:
  void Deliver();
  struct TimedKey {
    int64_t atMicros;
    Keystroke key;
  };
  std::vector<TimedKey> keys;
  std::size_t nextKey = 0;
};

// A box of pixels, both ends included.
struct Box {
  int x0 = -1, y0 = -1, x1 = -2, y1 = -2;
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
// Where the lives number stands on the bottom band, shadow included.
constexpr Box kLivesValueBox{95, 335, 135, 349};

// A tone of the game: Hz for so many ms.
struct Tone {
  int hz, ms;
};
// The speaker's edges of tones played back to back from `startMicros`: each tone ends as the next begins,
// so the speaker goes quiet only after the last.
std::vector<SpeakerEdge> ToneEdges(int64_t startMicros, const std::vector<Tone>& tones);
// The speaker timeline holds exactly these edges.
void ExpectTimeline(const std::vector<SpeakerEdge>& expected);
// The lengths of the waits, in ms.
std::vector<int64_t> WaitsMs(const std::vector<Wait>& waits);

using Frame = std::vector<uint8_t>;
// Pixels of `colour` within the box.
int CountColour(const Frame& frame, Box box, int colour);
Frame TakeFrame();

// Pixels that differ outside `skipped` (or only inside `only`); the first few are reported.
int CountDifferences(const Frame& before, const Frame& after, Box skipped = {});
int CountDifferencesInside(const Frame& before, const Frame& after, Box only);

class LivesTest : public shell_test::ShellTest {
 protected:
  void SetUp() override;

  // A fresh machine, game state and clock, then StartGame with so many lives: each case of a table
  // begins here.
  void NewCase(int16_t lives = 6);
  // Graphics mode, the playfield and status bar, the marker at its start: the screen of a new game.
  void StartGame();
  // The screen of a new game whose status bar shows `lives` (the one on the screen is drawn over).
  Frame NewGameFrame(const char* lives);
  // An earlier capture: a blue line from (x1, y1) to (x2, y2) along the marker's grid, thickness 3.
  void BlueLine(int x1, int y1, int x2, int y2);
  // The marker takes `steps` steps in direction (dx, dy), each one pass of the movement loop without its
  // tick. A change of direction is a key: within a cut it records a vertex, a reversal on red is a hit.
  void Run(int dx, int dy, int steps);
  // One segment of the bouncing line, drawn in XOR and kept in the LineHistory.
  void LineSegment(int x1, int y1, int x2, int y2, int colour);

  StageClock clock_;
};

}  // namespace zelmor::lives_test

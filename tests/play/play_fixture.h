// A fresh playfield as the lead-in leaves it (field, status bar, marker at its start), one millisecond a
// tick and no sound, and a small game loop that plays a key script on the headless backend. Tests set
// GameState directly where a case needs a particular line or trail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/frames.h"
#include "gfx/graphics_startup.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "play/bouncing_line.h"
#include "play/capture.h"
#include "play/movement.h"
#include "shell/game_state.h"

namespace zelmor::play_test {

using Page = std::vector<uint8_t>;

inline Page Snapshot() {
  const Machine& m = TheMachine();
  return Page(m.framebuffer, m.framebuffer + sizeof m.framebuffer);
}
inline void Restore(const Page& page) {
  std::copy(page.begin(), page.end(), TheMachine().framebuffer);
}
inline uint8_t& Pixel(int x, int y) { return TheMachine().framebuffer[y * kScreenWidth + x]; }

// Called by the loop below after every key the game hands to SteerMarker.
inline void (*afterSteer)() = nullptr;

// The game loop: the line ticks while no key waits, cursor keys steer.
inline void SteeringLoop() {
  for (;;) {
    while (!KeyPressed()) TickLine();
    Game.LastKey = ReadKey();
    const uint8_t key = Game.LastKey;
    if (key == 'H' || key == 'P' || key == 'M' || key == 'K') {
      SteerMarker(key);
      if (afterSteer != nullptr) afterSteer();
    }
  }
}

// The sample points that are not red on the page as it would be without the bouncing line and the
// marker (both XOR drawings, taken away on the page and put back).
inline int ClaimedSamples(bool markerShown = true) {
  const Page page = Snapshot();
  DrawLineTail();
  if (markerShown) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(White);
    Line(Game.playerX, Game.playerY, Game.prevX, Game.prevY);
  }
  int count = 0;
  for (int y = 36; y <= 324; y += 5) {
    for (int x = 44; x < 594; x += 10) count += GetPixel(x, y) != Red ? 1 : 0;
  }
  Restore(page);
  return count;
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetGameState();
    InstallBackend(nullptr);
    SetRandomSeed(5, true);
    InitGraphics();
    SetGraphMode(Game.graphMode);
    DrawPlayfieldFrame();
    DrawStatusBar();
    Game.tickDelay = 1;
    Game.SoundOff = true;
    ResetMarker();
    afterSteer = nullptr;
  }
  void TearDown() override {
    InstallBackend(nullptr);
    afterSteer = nullptr;
  }

  // Plays `keys` (one millisecond a marker step) until the script is used up and `lingerMs` more have
  // passed, or until the clock reaches `untilMs`.
  ProgramEnd Run(std::string_view keys, int64_t lingerMs = 50, int64_t untilMs = -1) {
    std::string error;
    const std::optional<KeyScript> script = ParseKeyScript(keys, error);
    EXPECT_TRUE(script.has_value()) << error;
    HeadlessLimits limits;
    limits.lingerMicros = lingerMs * 1000;
    limits.untilMicros = untilMs < 0 ? -1 : untilMs * 1000;
    HeadlessBackend backend(script.value_or(KeyScript{}), limits);
    InstallBackend(&backend);
    ProgramHooks hooks;
    hooks.program = SteeringLoop;
    const ProgramEnd end = RunProgram(hooks);
    InstallBackend(nullptr);
    return end;
  }

  // The line held still at one place, out of the way of a test's cuts.
  static void ParkLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Game.lineX1 = x1;
    Game.lineY1 = y1;
    Game.lineX2 = x2;
    Game.lineY2 = y2;
    Game.lineVX1 = Game.lineVX2 = Game.lineVY1 = Game.lineVY2 = 0;
  }
};

}  // namespace zelmor::play_test

// What play costs between its waits: one tick of the bouncing line with the probes of a long cut, a
// capture on an open field, and how fast the headless backend plays a game at speed 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "gfx/frames.h"
#include "gfx/graphics_startup.h"
#include "platform/pc/backend.h"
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

namespace {

using namespace zelmor;

void StartField() {
  ResetMachine();
  ResetGameState();
  InstallBackend(nullptr);
  SetRandomSeed(3, true);
  InitGraphics();
  SetGraphMode(Game.graphMode);
  DrawPlayfieldFrame();
  DrawStatusBar();
  Game.SoundOff = true;
  ResetMarker();
}

// Probes along a vertical trail at x 100..., as a long cut lays them, none of them touched.
void LayProbes(int count) {
  Game.probeCount = static_cast<int16_t>(count);
  for (int i = 1; i <= count; ++i) {
    const auto x = static_cast<int16_t>(44 + 4 * ((i - 1) / 97));
    const auto y = static_cast<int16_t>(33 + 3 * ((i - 1) % 97));
    Game.probes[i] = {static_cast<int16_t>(x + 3), y, static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 1)};
    PlaceProbe(Game.probes[i]);
  }
}

void BM_TickLine(benchmark::State& state) {
  StartField();
  Game.tickDelay = 0;
  LayProbes(static_cast<int>(state.range(0)));
  Game.stepsOnRed = 0;
  Game.nextProbeStep = 1;
  for (auto _ : state) {
    TickLine();
    Game.hitFlag = false;
  }
}
BENCHMARK(BM_TickLine)->ArgName("probes")->Arg(0)->Arg(250)->Arg(kProbeCapacity);

// A straight cut down an open field, as the movement loop hands it over.
void BM_CaptureArea(benchmark::State& state) {
  StartField();
  const int16_t x = static_cast<int16_t>(state.range(0));
  std::vector<uint8_t> field(TheMachine().framebuffer, TheMachine().framebuffer + sizeof TheMachine().framebuffer);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(field.begin(), field.end(), TheMachine().framebuffer);
    Game.historyCount = 0;
    Game.trailCount = 1;
    Game.trailX[1] = x;
    Game.trailY[1] = 27;
    Game.playerX = x;
    Game.playerY = 324;
    Game.PercentCleared = 0;
    SetWriteMode(XORPut);
    state.ResumeTiming();
    CaptureArea();
  }
}
BENCHMARK(BM_CaptureArea)->ArgName("x")->Arg(200)->Arg(320)->Unit(benchmark::kMicrosecond);

// The game loop on the headless backend at speed 10: the line ticking every 10 virtual ms and the marker
// running round the field. Reports virtual seconds played per real second.
void SteeringLoop() {
  for (;;) {
    while (!KeyPressed()) TickLine();
    const uint8_t key = ReadKey();
    if (key == 'H' || key == 'P' || key == 'M' || key == 'K') SteerMarker(key);
  }
}

void BM_HeadlessPlayAtSpeed10(benchmark::State& state) {
  std::string error;
  const std::optional<KeyScript> script =
      ParseKeyScript("Left wait:2000 Up wait:2000 Right wait:2000 Down wait:2000 Left", error);
  double virtualSeconds = 0;
  double realSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartField();
    Game.tickDelay = 10;
    HeadlessLimits limits;
    limits.untilMicros = 60'000'000;
    limits.lingerMicros = -1;
    HeadlessBackend backend(*script, limits);
    InstallBackend(&backend);
    ProgramHooks hooks;
    hooks.program = SteeringLoop;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RunProgram(hooks);
    realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    virtualSeconds += static_cast<double>(backend.NowMicros()) / 1e6;
    InstallBackend(nullptr);
  }
  state.counters["virtual_s_per_s"] = virtualSeconds / realSeconds;
}
BENCHMARK(BM_HeadlessPlayAtSpeed10)->Unit(benchmark::kMillisecond);

}  // namespace

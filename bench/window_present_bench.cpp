// What one present of the window costs at scale 2 (1280x960) on a machine without a graphics card: the
// screen turned into colour indices, compared with what the window shows, the changed part scaled and
// handed to the window's surface (SDL's offscreen driver stands in for the desktop). Once for a whole new
// page, once for a tick of play (the bouncing line drawn anew, the marker a step on), and the scaling of a
// whole page alone.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/window_painter.h"

namespace {

using namespace zelmor;

struct Window {
  SDL_Window* window = nullptr;
  WindowPainter painter;
  Window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("bench", 0, 0, 1280, 960, 0);
    std::string error;
    painter.Open(window, Painting::WindowSurface, PictureShape{}, error);
  }
  ~Window() {
    painter.Close();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

void StartField() {
  ResetMachine();
  int driver = VGA, mode = VGAMed;
  InitGraph(driver, mode, "");
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 639, 349);
  SetFillStyle(SolidFill, Red);
  Bar(40, 30, 600, 321);
}

void BM_PresentWholePage(benchmark::State& state) {
  Window w;
  StartField();
  Machine& m = TheMachine();
  RenderOptions render;
  for (auto _ : state) {
    // Every pixel changes, as when a new screen comes.
    for (uint8_t& p : m.framebuffer) p ^= 0x0F;
    benchmark::DoNotOptimize(w.painter.Paint(m, render));
  }
}
BENCHMARK(BM_PresentWholePage)->Unit(benchmark::kMicrosecond);

void BM_PresentTickOfPlay(benchmark::State& state) {
  Window w;
  StartField();
  Machine& m = TheMachine();
  RenderOptions render;
  w.painter.Paint(m, render);
  SetWriteMode(XORPut);
  int x1 = 100, y1 = 60, x2 = 260, y2 = 180, px = 200;
  for (auto _ : state) {
    // The bouncing line erased and drawn a few pixels on, the marker erased and drawn a step on.
    SetColor(11);
    Line(x1, y1, x2, y2);
    x1 = 44 + (x1 + 3 - 44) % 550;
    y2 = 34 + (y2 + 2 - 34) % 280;
    Line(x1, y1, x2, y2);
    SetColor(15);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(px, 330, px + 4, 330);
    px = 24 + (px + 4 - 24) % 580;
    Line(px, 330, px + 4, 330);
    SetLineStyle(SolidLn, 0, NormWidth);
    benchmark::DoNotOptimize(w.painter.Paint(m, render));
  }
}
BENCHMARK(BM_PresentTickOfPlay)->Unit(benchmark::kMicrosecond);

void BM_ScaleWholePage(benchmark::State& state) {
  PictureScaler scaler;
  scaler.Configure(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  std::vector<uint32_t> out(static_cast<std::size_t>(scaler.Width()) * scaler.Height());
  for (auto _ : state) {
    scaler.Paint(picture.data(), {0, 0, scaler.Width(), scaler.Height()}, out.data(), scaler.Width());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ScaleWholePage)->Args({640, 480})->Args({1280, 960})->Args({1600, 1200})->Unit(benchmark::kMicrosecond);

}  // namespace

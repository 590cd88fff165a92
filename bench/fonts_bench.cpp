// Text and the display: a status-bar text and a panel text as the game draws them, and turning a frame
// into the window's pixels, which the window does at display rate in either mode.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen_render.h"

namespace {

using namespace zelmor;

void OutText(benchmark::State& state, int size, const char* text) {
  ResetMachine();
  Machine& m = TheMachine();
  m.mode = DisplayMode::Graphics;
  SetTextStyle(TriplexFont, HorizDir, size);
  int colour = 0;
  for (auto _ : state) {
    m.graph.color = colour;
    colour ^= 15;
    OutTextXY(240, 100, text);
    benchmark::ClobberMemory();
  }
}

void BM_OutTextXY_StatusBarTriplex1(benchmark::State& state) { OutText(state, 1, "HIGH SCORE :"); }
BENCHMARK(BM_OutTextXY_StatusBarTriplex1);

void BM_OutTextXY_PanelTriplex2(benchmark::State& state) { OutText(state, 2, "Would you like to play again?"); }
BENCHMARK(BM_OutTextXY_PanelTriplex2);

// A full text screen of varied characters and colours, some blinking, with the cursor shown.
void FillTextScreen(Machine& m) {
  for (int i = 0; i < kTextBufferBytes; i += 2) {
    m.textBuffer[i] = static_cast<uint8_t>(i * 7);
    m.textBuffer[i + 1] = static_cast<uint8_t>(i * 13);
  }
  m.mode = DisplayMode::Text;
}

void BM_RenderScreen_TextMode(benchmark::State& state) {
  ResetMachine();
  Machine& m = TheMachine();
  FillTextScreen(m);
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  RenderOptions options;
  options.cursorVisible = true;
  for (auto _ : state) {
    options.blinkVisible = !options.blinkVisible;
    RenderScreen(m, options, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderScreen_TextMode);

void BM_RenderScreen_GraphicsMode(benchmark::State& state) {
  ResetMachine();
  Machine& m = TheMachine();
  m.mode = DisplayMode::Graphics;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) m.framebuffer[i] = static_cast<uint8_t>((i / 37) & 15);
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  for (auto _ : state) {
    RenderScreen(m, {}, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderScreen_GraphicsMode);

void BM_RenderScreenIndices_TextMode(benchmark::State& state) {
  ResetMachine();
  Machine& m = TheMachine();
  FillTextScreen(m);
  std::vector<uint8_t> indices(kScreenWidth * kScreenHeight);
  for (auto _ : state) {
    RenderScreenIndices(m, {}, indices.data());
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderScreenIndices_TextMode);

}  // namespace

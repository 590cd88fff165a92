// What play spends its time on in the graphics device: pixel reads (a tick with 250 probes makes 504),
// the XOR lines of the marker, trail and bouncing line, and the capture's fill of the field.
#include <benchmark/benchmark.h>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"

namespace {

using namespace zelmor;

void StartGraphics() {
  ResetMachine();
  int driver = VGA, mode = VGAMed;
  InitGraph(driver, mode, "");
}

// The field as every level starts it: red inside a blue border.
void DrawField() {
  SetWriteMode(CopyPut);
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, 639, 349);
  SetFillStyle(SolidFill, Red);
  Bar(40, 30, 600, 321);
}

void BM_GetPixel(benchmark::State& state) {
  StartGraphics();
  DrawField();
  int x = 44, y = 36;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPixel(x, y));
    x = x < 584 ? x + 10 : 44;
    y = y < 316 ? y + 5 : 36;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPixel);

// Arguments: dx, dy, thickness, write mode.
void BM_Line(benchmark::State& state) {
  StartGraphics();
  DrawField();
  const int dx = static_cast<int>(state.range(0));
  const int dy = static_cast<int>(state.range(1));
  SetLineStyle(SolidLn, 0, static_cast<int>(state.range(2)));
  SetWriteMode(static_cast<int>(state.range(3)));
  SetColor(LightCyan);
  for (auto _ : state) {
    Line(100, 100, 100 + dx, 100 + dy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Line)
    ->ArgNames({"dx", "dy", "thick", "xor"})
    ->Args({4, 0, ThickWidth, XORPut})     // one marker step
    ->Args({0, 3, ThickWidth, XORPut})
    ->Args({10, 7, 2, XORPut})             // a bouncing-line segment
    ->Args({400, 150, 2, XORPut})
    ->Args({400, 150, 2, CopyPut})
    ->Args({150, 200, ThickWidth, CopyPut})  // a closing trail leg
    ->Args({500, 0, ThickWidth, XORPut});

// A line from far off the screen: only its visible part costs.
void BM_LineClipped(benchmark::State& state) {
  StartGraphics();
  SetColor(White);
  for (auto _ : state) {
    Line(-2000000000, -1999999900, 2000000000, 2000000100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LineClipped);

// The capture's fill of the whole 561x292 field, bordered in blue, from a white seed.
void BM_FloodFillField(benchmark::State& state) {
  StartGraphics();
  const int pattern = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    DrawField();
    PutPixel(320, 175, White);
    SetFillStyle(pattern, Green);
    state.ResumeTiming();
    FloodFill(320, 175, Blue);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 561 * 292);
}
BENCHMARK(BM_FloodFillField)->ArgName("pattern")->Arg(SolidFill)->Arg(CloseDotFill);

}  // namespace

// The graphics device's operations: mode set-up and the settings kept in the Machine's GraphState, mapped
// onto the pixel work of raster.cpp. Drawing takes coordinates relative to the viewport origin and is
// always cut to the screen, and to the viewport as well when the viewport clips.
#include "platform/graphics/graph.h"

#include <cstdint>
#include <cstring>

#include "platform/pc/backend.h"
#include "platform/pc/input_tap.h"
#include "platform/pc/machine.h"
#include "platform/graphics/raster.h"

namespace zelmor {

struct BgiDriver {
  int id;
};
const BgiDriver EgaVgaDriver{VGA};

namespace {

constexpr int grError = -11;  // a setting the device cannot take; the old setting stays
constexpr int kPatternCount = 12;
// The 640x350 mode's pixels are taller than wide: a circle's vertical radius is this share of its radius.
constexpr int64_t kAspectNumerator = 7750, kAspectDenominator = 10000;

GraphState& Graph() { return TheMachine().graph; }

int64_t ScreenX(int x) { return static_cast<int64_t>(x) + Graph().viewX1; }
int64_t ScreenY(int y) { return static_cast<int64_t>(y) + Graph().viewY1; }

// A line in the current colour, write mode and thickness.
void DrawLine(int x1, int y1, int x2, int y2) {
  Machine& m = TheMachine();
  const GraphState& g = m.graph;
  const ClipRect clip = DrawingClip(g);
  if (g.lineThickness == ThickWidth) {
    RasterThickLine(m, clip, ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), g.color, g.writeMode);
  } else {
    RasterLine(m, clip, ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), g.color, g.writeMode);
  }
}

}  // namespace

int RegisterBGIdriver(const BgiDriver* driver) {
  if (driver != &EgaVgaDriver) return grInvalidDriver;
  return driver->id;
}

void InitGraph(int& driver, int& mode, std::string_view) {
  Machine& m = TheMachine();
  if (!m.graphicsAvailable) {
    driver = grNotDetected;
    m.graph.result = grNotDetected;
    return;
  }
  // The one adapter there is: detection finds it, in its 640x350 mode.
  if (driver == Detect) {
    driver = VGA;
    mode = VGAMed;
  }
  SetGraphMode(mode);
  m.graph.initialised = true;
}

int GraphResult() {
  GraphState& g = Graph();
  const int result = g.result;
  g.result = grOk;
  return result;
}

void SetGraphMode(int) {
  Machine& m = TheMachine();
  const bool initialised = m.graph.initialised;
  std::memset(m.framebuffer, Black, sizeof m.framebuffer);
  m.graph = GraphState{};
  m.graph.initialised = initialised;
  m.mode = DisplayMode::Graphics;
}

void RestoreCrtMode() {
  Machine& m = TheMachine();
  if (m.mode != DisplayMode::Graphics) return;
  m.mode = DisplayMode::Text;
  // Setting the text mode through the BIOS blanks the screen in light grey on black.
  for (int i = 0; i < kTextBufferBytes; i += 2) {
    m.textBuffer[i] = ' ';
    m.textBuffer[i + 1] = 0x07;
  }
  m.cursorCol = 1;
  m.cursorRow = 1;
}

int GetMaxX() { return kScreenWidth - 1; }
int GetMaxY() { return kScreenHeight - 1; }

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  GraphState& g = Graph();
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
    g.result = grError;
    return;
  }
  g.viewX1 = x1;
  g.viewY1 = y1;
  g.viewX2 = x2;
  g.viewY2 = y2;
  g.viewClip = clip;
  g.curX = 0;
  g.curY = 0;
}

void ClearViewPort() {
  Machine& m = TheMachine();
  GraphState& g = m.graph;
  RasterBar(m, ClipRect{}, g.viewX1, g.viewY1, g.viewX2, g.viewY2, PatternBits(EmptyFill), Black);
  g.curX = 0;
  g.curY = 0;
}

void SetColor(int colour) { Graph().color = colour; }
int GetColor() { return Graph().color; }

void SetFillStyle(int pattern, int colour) {
  GraphState& g = Graph();
  if (pattern < 0 || pattern >= kPatternCount) {
    g.result = grError;
    return;
  }
  g.fillPattern = pattern;
  g.fillColor = colour;
}

// Every style is drawn solid (the game draws nothing else); thickness 3 is the thick line and every other
// thickness -- the game also passes 2 -- one pixel wide.
void SetLineStyle(int style, unsigned pattern, int thickness) {
  GraphState& g = Graph();
  g.lineStyle = style;
  g.linePattern = pattern;
  g.lineThickness = thickness;
}

void SetWriteMode(int mode) { Graph().writeMode = mode == XORPut ? WriteMode::Xor : WriteMode::Copy; }

void MoveTo(int x, int y) {
  GraphState& g = Graph();
  g.curX = x;
  g.curY = y;
}

void Line(int x1, int y1, int x2, int y2) { DrawLine(x1, y1, x2, y2); }

// Four lines sharing their corners, so an XOR rectangle leaves its corner pixels as they were.
void Rectangle(int x1, int y1, int x2, int y2) {
  DrawLine(x1, y1, x2, y1);
  DrawLine(x2, y1, x2, y2);
  DrawLine(x2, y2, x1, y2);
  DrawLine(x1, y2, x1, y1);
}

void Bar(int x1, int y1, int x2, int y2) {
  Machine& m = TheMachine();
  const GraphState& g = m.graph;
  RasterBar(m, DrawingClip(g), ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), PatternBits(g.fillPattern),
            g.fillColor);
}

// A negative radius draws nothing.
void Circle(int x, int y, int radius) {
  Machine& m = TheMachine();
  const GraphState& g = m.graph;
  const int64_t rx = radius;
  const int64_t ry = rx * kAspectNumerator / kAspectDenominator;
  RasterEllipse(m, DrawingClip(g), ScreenX(x), ScreenY(y), rx, ry, g.color);
}

void FloodFill(int x, int y, int border) {
  Machine& m = TheMachine();
  const GraphState& g = m.graph;
  RasterFloodFill(m, DrawingClip(g), ScreenX(x), ScreenY(y), border, &PatternBits(g.fillPattern), g.fillColor);
}

long RegionArea(int x, int y, int border) {
  Machine& m = TheMachine();
  return static_cast<long>(RasterFloodFill(m, DrawingClip(m.graph), ScreenX(x), ScreenY(y), border, nullptr, 0));
}

void PutPixel(int x, int y, int colour) {
  Machine& m = TheMachine();
  RasterPixel(m, DrawingClip(m.graph), ScreenX(x), ScreenY(y), colour, WriteMode::Copy);
}


void WaitRetrace() {
  InBackendWait([] { TheBackend().PacedFrame(); });
}

}  // namespace zelmor

// The device's set-up and settings: start-up and its failure, the mode switches, the defaults every
// SetGraphMode brings back, the viewport, pixel read-back.
#include <climits>

#include "graphics_fixture.h"
#include "platform/pc/backend.h"

namespace zelmor::testing {
namespace {

// Drives the graphics device through its public calls and checks the machine state and the page
// they leave behind. The tests first put the page or the settings into a state that differs from
// the expected result, so that a call that does nothing is caught. Most of them use the
// GraphicsTest fixture, while the start-up test resets the machine itself because it has to see
// InitGraph both fail and succeed.
TEST(GraphicsStartUp, FailsWithoutADisplayAndStartsWithOne) {
  ResetMachine();
  EXPECT_LT(RegisterBGIdriver(nullptr), 0);
  EXPECT_GE(RegisterBGIdriver(&EgaVgaDriver), 0);

  TheMachine().graphicsAvailable = false;
  int driver = VGA, mode = VGAMed;
  InitGraph(driver, mode, "");
  EXPECT_LT(driver, 0);
  EXPECT_LT(GraphResult(), 0);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Text);

  ResetMachine();
  FillWithNoise(1);
  // The failed call has overwritten driver with a negative value, so it must be set again before
  // the second attempt.
  driver = VGA;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(TheMachine().mode, DisplayMode::Graphics);
  // The page held noise before InitGraph, so an all-black page shows that starting graphics clears
  // it.
  EXPECT_EQ(PixelsOf(Black).size(), 640u * 350u);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 349);
}

using Device = GraphicsTest;

TEST_F(Device, SetGraphModeBringsBackEveryDefault) {
  FillWithNoise(2);
  // From here to MoveTo, each setting is moved away from the default checked below; one left at
  // its default would pass even if SetGraphMode never touched it.
  SetViewPort(100, 100, 200, 200, true);
  SetColor(Red);
  SetFillStyle(CloseDotFill, Green);
  SetLineStyle(SolidLn, 1, ThickWidth);
  SetWriteMode(XORPut);
  SetTextStyle(TriplexFont, VertDir, 4);
  MoveTo(17, 23);
  RestoreCrtMode();

  SetGraphMode(VGAMed);
  const Machine& m = TheMachine();
  EXPECT_EQ(m.mode, DisplayMode::Graphics);
  EXPECT_EQ(PixelsOf(Black).size(), 640u * 350u);
  const GraphState& g = m.graph;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Box{g.viewX1, g.viewY1, g.viewX2, g.viewY2}), (Box{0, 0, 639, 349}));
  EXPECT_FALSE(g.viewClip);
  EXPECT_EQ(GetColor(), White);
  EXPECT_EQ(g.fillPattern, SolidFill);
  EXPECT_EQ(g.fillColor, White);
  EXPECT_EQ(g.lineStyle, SolidLn);
  EXPECT_EQ(g.lineThickness, NormWidth);
  EXPECT_EQ(g.writeMode, WriteMode::Copy);
  EXPECT_EQ(g.font, DefaultFont);
  EXPECT_EQ(g.direction, HorizDir);
  EXPECT_EQ(g.charSize, 1);
  EXPECT_EQ(g.curX, 0);
  EXPECT_EQ(g.curY, 0);

  // And drawing shows them: a thin white copy line from the screen's corner, a solid white bar.
  Line(0, 0, 9, 0);
  // Drawing the same line twice tells copy from XOR: in XOR mode the second pass would erase the
  // first and leave no white pixels.
  Line(0, 0, 9, 0);
  EXPECT_EQ(PixelsOf(White).size(), 10u);
  Bar(600, 300, 639, 349);
  EXPECT_EQ(PixelsOf(White).size(), 10u + 40u * 50u);
}

TEST_F(Device, RestoreCrtModeBlanksTheTextScreenOnlyFromGraphics) {
  Machine& m = TheMachine();
  // Fills characters and attributes alike with a value that is neither a space nor 0x07, so both
  // halves of every cell must be rewritten.
  for (uint8_t& b : m.textBuffer) b = 0x4E;
  m.cursorCol = 40;
  m.cursorRow = 12;
  RestoreCrtMode();
  EXPECT_EQ(m.mode, DisplayMode::Text);
  for (int i = 0; i < kTextBufferBytes; i += 2) {
    ASSERT_EQ(m.textBuffer[i], ' ');
    ASSERT_EQ(m.textBuffer[i + 1], 0x07);
  }
  EXPECT_EQ(m.cursorCol, 1);
  EXPECT_EQ(m.cursorRow, 1);

  // Already in text mode: the screen the program has written stays.
  m.textBuffer[0] = 'Z';
  m.cursorCol = 5;
  RestoreCrtMode();
  EXPECT_EQ(m.mode, DisplayMode::Text);
  EXPECT_EQ(m.textBuffer[0], 'Z');
  EXPECT_EQ(m.cursorCol, 5);
}

TEST_F(Device, ViewportMovesTheOriginAndClipsOnlyWhenAsked) {
  FillPage(Black);
  SetColor(White);
  SetViewPort(100, 50, 200, 120, true);
  // The origin is added first, giving x 50 to 600 at y 60, and the clip then cuts that to the
  // viewport's 100 to 200.
  Line(-50, 10, 500, 10);
  PutPixel(-1, -1, Yellow);
  // Lands on (200, 120), the viewport's last corner, which still belongs to it.
  PutPixel(100, 70, Yellow);
  EXPECT_EQ((BoundsOf(White)), (Box{100, 60, 200, 60}));
  EXPECT_EQ(PixelsOf(Yellow).size(), 1u);
  EXPECT_EQ(Pixel(200, 120), Yellow);
  EXPECT_EQ(GetPixel(100, 70), Yellow);
  EXPECT_EQ(GetPixel(0, 10), White);

  FillPage(Black);
  SetViewPort(100, 50, 200, 120, false);
  // Without clipping, the line runs from x 50 to 700, and only the screen's edge at 639 cuts it.
  Line(-50, 10, 600, 10);
  PutPixel(-1, -1, Yellow);
  EXPECT_EQ((BoundsOf(White)), (Box{50, 60, 639, 60}));
  EXPECT_EQ(Pixel(99, 49), Yellow);

  // Clearing blacks out the viewport and nothing else.
  FillPage(Green);
  // The viewport was set without clipping, yet its rectangle still bounds the clearing: 101
  // columns by 71 rows, both ends included.
  ClearViewPort();
  EXPECT_EQ((BoundsOf(Black)), (Box{100, 50, 200, 120}));
  EXPECT_EQ(PixelsOf(Black).size(), 101u * 71u);
}

TEST_F(Device, PixelsReadBackAsDrawnAndZeroOffTheScreen) {
  FillPage(White);
  SetWriteMode(XORPut);  // pixels are always copied
  for (int colour = 0; colour < 16; ++colour) {
    // On a white page XOR would leave 15 ^ colour, which never equals colour, so the read-back
    // fails if the write mode is obeyed.
    PutPixel(colour, 7, colour);
    EXPECT_EQ(GetPixel(colour, 7), colour);
  }
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 350}, {INT_MIN, INT_MAX}, {INT_MAX, 0}}) {
    // The page is white, so 0 cannot come from a pixel wrongly read from it.
    EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
    PutPixel(x, y, Red);
  }
  // The one red pixel is the loop's own, colour 4 at (4, 7); a second would be an off-screen write
  // that landed on the page.
  EXPECT_TRUE(PixelsOf(Red).size() == 1u && Pixel(4, 7) == Red);
  SetViewPort(639, 349, 639, 349, false);
  // With the origin in the last corner, (0, 0) is the screen's last pixel and (1, 0) is already
  // outside. At INT_MAX, adding the origin exceeds the range of int, and the result must still be
  // 0.
  EXPECT_EQ(GetPixel(0, 0), White);
  EXPECT_EQ(GetPixel(1, 0), 0);
  EXPECT_EQ(GetPixel(INT_MAX, INT_MAX), 0);
}

TEST_F(Device, WaitRetraceHandsTheBackendAFrame) {
  struct CountingBackend : Backend {
    int frames = 0;
    int64_t NowMicros() override { return 0; }
    void WaitUntil(int64_t) override {}
    void PollInput() override {}
    void WaitForKey() override {}
    void PacedFrame() override { ++frames; }
  } backend;
  InstallBackend(&backend);
  WaitRetrace();
  WaitRetrace();
  // The backend is a local object, so it is uninstalled before it goes out of scope.
  InstallBackend(nullptr);
  EXPECT_EQ(backend.frames, 2);
}

}  // namespace
}  // namespace zelmor::testing

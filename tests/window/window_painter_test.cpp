// Painting into the window's surface (SDL's offscreen driver): only what changed is found and presented, a
// frame with nothing new is not presented at all, blinking repaints only when something blinks, and what
// the window holds is always the whole picture. The renderer is chosen without keeping anything of the
// one looked at and left.
#include "platform/sdl/window_painter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_scaler.h"
#include "test_host.h"

namespace zelmor {
namespace {

TEST(FindChanges, GivesARectangleAroundEachClusterOfChangesInABandOfRows) {
  struct Case {
    std::vector<std::pair<int, int>> pixels;  // (x, y) that change
    std::vector<PixelRect> rects;
  };
  const Case cases[] = {
      {{}, {}},
      {{{5, 3}}, {{5, 3, 1, 1}}},
      {{{0, 0}, {639, 7}}, {{0, 0, 1, 1}, {639, 7, 1, 1}}},        // one band, corner to corner
      {{{100, 2}, {140, 5}}, {{100, 2, 41, 4}}},                   // close together: one rectangle
      {{{100, 2}, {149, 5}}, {{100, 2, 1, 1}, {149, 5, 1, 1}}},    // 48 pixels apart
      {{{0, 0}, {100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5}, {600, 6}},  // the sixth takes in the rest
       {{0, 0, 1, 1}, {100, 1, 1, 1}, {200, 2, 1, 1}, {300, 3, 1, 1}, {400, 4, 1, 1}, {500, 5, 101, 2}}},
      {{{10, 7}, {20, 8}}, {{10, 7, 1, 1}, {20, 8, 1, 1}}},        // across a band's edge
      {{{100, 349}, {300, 345}}, {{100, 349, 1, 1}, {300, 345, 1, 1}}},  // the last, short band
      {{{1, 1}, {2, 100}, {3, 200}}, {{1, 1, 1, 1}, {2, 100, 1, 1}, {3, 200, 1, 1}}},
  };
  std::vector<uint8_t> before(kScreenWidth * kScreenHeight, 4);
  for (const Case& c : cases) {
    std::vector<uint8_t> now = before;
    for (const auto& [x, y] : c.pixels) now[static_cast<std::size_t>(y * kScreenWidth + x)] = 1;
    ScreenChanges changes;
    FindChanges(before.data(), now.data(), changes);
    ASSERT_EQ(changes.count, static_cast<int>(c.rects.size()));
    for (int i = 0; i < changes.count; ++i) EXPECT_EQ(changes.rects[i], c.rects[static_cast<std::size_t>(i)]) << i;
  }
}

class WindowPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host::SetEnv("SDL_VIDEODRIVER", "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 1280, 960, 0);
    ASSERT_NE(window_, nullptr);
    std::string error;
    ASSERT_TRUE(painter_.Open(window_, Painting::WindowSurface, PictureShape{}, error)) << error;
    ASSERT_EQ(painter_.Way(), Painting::WindowSurface);
    ResetMachine();
  }
  void TearDown() override {
    painter_.Close();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Whether the window's surface holds exactly the screen as `render` shows it, scaled as the window does.
  bool WindowShows(const RenderOptions& render) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    std::vector<uint8_t> indices(kScreenWidth * kScreenHeight);
    RenderScreenIndices(TheMachine(), render, indices.data());
    PictureScaler scaler;
    scaler.Configure(surface->w, surface->h);
    std::vector<uint32_t> want(static_cast<std::size_t>(surface->w) * surface->h);
    scaler.Paint(indices.data(), {0, 0, surface->w, surface->h}, want.data(), surface->w);
    for (int y = 0; y < surface->h; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        if ((row[x] & 0xFFFFFF) != want[static_cast<std::size_t>(y) * surface->w + x]) return false;
      }
    }
    return true;
  }

  SDL_Window* window_ = nullptr;
  WindowPainter painter_;
};

TEST_F(WindowPainterTest, PresentsOnlyWhenSomethingVisibleChanged) {
  Machine& m = TheMachine();
  m.mode = DisplayMode::Graphics;
  RenderOptions render;
  EXPECT_TRUE(painter_.Paint(m, render));  // the first frame is all new
  EXPECT_FALSE(painter_.Paint(m, render));
  m.framebuffer[100 * kScreenWidth + 200] = 14;
  m.framebuffer[300 * kScreenWidth + 20] = 9;
  EXPECT_TRUE(painter_.Paint(m, render));
  EXPECT_TRUE(WindowShows(render));
  EXPECT_FALSE(painter_.Paint(m, render));
  // The text screen changes, but the graphics page is shown.
  m.textBuffer[0] = 'A';
  EXPECT_FALSE(painter_.Paint(m, render));
  painter_.Invalidate();
  EXPECT_TRUE(painter_.Paint(m, render));
  EXPECT_TRUE(WindowShows(render));
}

TEST_F(WindowPainterTest, BlinkingAndTheCursorRepaintOnlyWhereThereIsSomethingToBlink) {
  Machine& m = TheMachine();
  m.mode = DisplayMode::Text;
  std::memset(m.textBuffer, 0, sizeof m.textBuffer);
  for (int i = 0; i < kTextBufferBytes; i += 2) m.textBuffer[i + 1] = 0x17;
  m.textBuffer[0] = 'Z';
  m.cursorCol = 40;
  m.cursorRow = 12;
  RenderOptions render;
  EXPECT_TRUE(painter_.Paint(m, render));
  render.blinkVisible = false;
  EXPECT_FALSE(painter_.Paint(m, render)) << "nothing blinks";
  render.cursorVisible = true;
  EXPECT_TRUE(painter_.Paint(m, render)) << "the cursor shows";
  EXPECT_TRUE(WindowShows(render));
  m.textBuffer[2 * 81 + 1] = 0x9E;  // a blinking letter on the second row, on the same blue
  m.textBuffer[2 * 81] = 'Q';
  EXPECT_FALSE(painter_.Paint(m, render)) << "it is in its dark half";
  render.blinkVisible = true;
  EXPECT_TRUE(painter_.Paint(m, render)) << "the letter blinks on";
  EXPECT_TRUE(WindowShows(render));
  render.cursorVisible = false;
  EXPECT_TRUE(painter_.Paint(m, render));
  EXPECT_TRUE(WindowShows(render));
  // Only the cells that changed are drawn anew: a letter typed where the cursor was, the cursor moved on,
  // and the blinking letter in its dark half again, all in one frame.
  render.cursorVisible = true;
  EXPECT_TRUE(painter_.Paint(m, render));
  m.textBuffer[(11 * 80 + 39) * 2] = 'b';
  m.cursorCol = 41;
  render.blinkVisible = false;
  EXPECT_TRUE(painter_.Paint(m, render));
  EXPECT_TRUE(WindowShows(render));
  m.cursorRow = 25;
  m.cursorCol = 80;
  m.textBuffer[kTextBufferBytes - 1] = 0x4F;
  EXPECT_TRUE(painter_.Paint(m, render));
  EXPECT_TRUE(WindowShows(render));
}

TEST_F(WindowPainterTest, AResizedWindowIsPaintedWhole) {
  Machine& m = TheMachine();
  m.mode = DisplayMode::Graphics;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) m.framebuffer[i] = static_cast<uint8_t>(i % 7);
  RenderOptions render;
  EXPECT_TRUE(painter_.Paint(m, render));
  SDL_SetWindowSize(window_, 700, 900);
  painter_.Invalidate();
  EXPECT_TRUE(painter_.Paint(m, render));
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  ASSERT_EQ(surface->w, 700);
  // The picture sits between black bars above and below.
  const PictureRect place = FitPicture(700, 900, PictureShape{});
  const auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x] &
           0xFFFFFF;
  };
  EXPECT_EQ(pixel(350, place.y - 1), 0u);
  EXPECT_EQ(pixel(350, place.y + place.h), 0u);
  EXPECT_NE(pixel(350, place.y + place.h / 2), 0u);
}

int Threads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return -1;
}

TEST(ChoosePainting, TheUsersRendererWinsAndALookAtOpenGlLeavesNothingBehind) {
  test_host::SetEnv("SDL_RENDER_DRIVER", "software");
  EXPECT_EQ(ChoosePainting(), Painting::WindowSurface);
  test_host::SetEnv("SDL_RENDER_DRIVER", "opengl");
  EXPECT_EQ(ChoosePainting(), Painting::Renderer);
  test_host::UnsetEnv("SDL_RENDER_DRIVER");
#ifdef _WIN32
  GTEST_SKIP() << "Windows paints the window's surface without looking at OpenGL in another process";
#endif
  // Whatever OpenGL this machine has, looking at it happens in another process.
  test_host::SetEnv("SDL_VIDEODRIVER", "offscreen");
  const int before = Threads();
  OpenGlDrawnByCpu();
  EXPECT_EQ(Threads(), before);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace zelmor

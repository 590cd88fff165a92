// Painting the screen into the window, and only what changed.
//
// Two ways, chosen once when the window opens:
// - on the window's own surface, scaled by our own PictureScaler: what a machine without a graphics card
//   gets. Only the window pixels over a change are painted and handed to the desktop, so a blinking
//   letter costs its cells and a tick of play its few rectangles;
// - through an SDL renderer (the graphics card's): the changed rows go to the texture, and the card scales
//   and shows the whole window.
// Either way a frame in which nothing visible changed is not presented at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/screen_render.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_scaler.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zelmor {

// How the picture reaches the window.
enum class Painting { WindowSurface, Renderer };

// Decides before the window opens, without loading any graphics driver into this process: the window's own
// surface when the user asked for SDL's software renderer (SDL_RENDER_DRIVER=software) or when OpenGL
// would be drawn by the CPU anyway (no graphics device, or a driver that rasterises on the CPU), else an
// SDL renderer.
Painting ChoosePainting();

// Whether OpenGL in a window of this desktop is drawn by the CPU, found out in a child process so that no
// driver's threads or memory stay behind here. False when it cannot be found out.
bool OpenGlDrawnByCpu();

// The changed parts of a 640x350 screen, as up to one rectangle per band of rows.
struct ScreenChanges {
  static constexpr int kBandRows = 8;
  static constexpr int kMaxRects = (kScreenHeight + kBandRows - 1) / kBandRows;
  PixelRect rects[kMaxRects];
  int count = 0;
};

// The rectangles in which `now` differs from `before` (each 640x350 colour indices).
void FindChanges(const uint8_t* before, const uint8_t* now, ScreenChanges& changes);

class WindowPainter {
 public:
  WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;
  ~WindowPainter() { Close(); }

  // Gets ready to paint into `window` the way asked for; falls back on an SDL renderer when the window's
  // surface cannot be had, and on the window's surface when the renderer turns out to draw on the CPU.
  // False (and the reason in `error`) when neither works.
  bool Open(SDL_Window* window, Painting painting, const PictureShape& shape, std::string& error);
  void Close();
  Painting Way() const { return painting_; }

  // The window's size or content was lost (resized, exposed, fullscreen): the next Paint paints it all.
  void Invalidate() { whole_ = true; }

  // Shows `machine`'s screen as `render` has it; presents only what differs from the last Paint. Returns
  // whether anything was presented.
  bool Paint(const Machine& machine, const RenderOptions& render);

 private:
  bool PaintSurface(const ScreenChanges& changes);
  bool PaintRenderer(const ScreenChanges& changes);

  SDL_Window* window_ = nullptr;
  Painting painting_ = Painting::WindowSurface;
  PictureShape shape_;
  bool whole_ = true;
  std::unique_ptr<uint8_t[]> shown_, next_;  // colour indices: what the window shows, what it is to show

  // The window's surface.
  PictureScaler scaler_;
  void* surfacePixels_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;

  // The renderer.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 640x350
  SDL_Texture* sharp_ = nullptr;    // the picture blown up by whole multiples, then smoothed to the window
  int sharpW_ = 0, sharpH_ = 0;
  std::unique_ptr<uint32_t[]> rgb_;  // the rows handed to the picture texture
};

}  // namespace zelmor

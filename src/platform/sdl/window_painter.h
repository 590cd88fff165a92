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

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/screen_render.h"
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
// SDL renderer; on Windows the window's surface unless the user names a renderer (painting_choice.cpp,
// painting_choice_windows.cpp).
Painting ChoosePainting();

// Whether OpenGL in a window of this desktop is drawn by the CPU, found out in a child process so that no
// driver's threads or memory stay behind here. False when it cannot be found out.
bool OpenGlDrawnByCpu();

// Whether the renderer is OpenGL rasterised on the CPU (Mesa's llvmpipe or softpipe).
bool RendersOnSoftwareGl(SDL_Renderer* renderer);

// The changed parts of a 640x350 screen: in each band of rows, one rectangle around each cluster of
// changes (parts further apart than kGapPixels stay apart, up to kRectsPerBand of them).
struct ScreenChanges {
  static constexpr int kBandRows = 8;
  static constexpr int kChunk = 16;      // columns are looked at 16 pixels at a time
  static constexpr int kGapPixels = 48;  // closer than this, two parts are painted as one
  static constexpr int kRectsPerBand = 6;
  static constexpr int kMaxRects = (kScreenHeight + kBandRows - 1) / kBandRows * kRectsPerBand;
  PixelRect rects[kMaxRects];
  int count = 0;
};

// Which rows of the graphics page changed.
struct ChangedRows {
  std::bitset<kScreenHeight> rows;
  static ChangedRows All() {
    ChangedRows all;
    all.rows.set();
    return all;
  }
};

// The rectangles in which `now` differs from `before` (each 640x350 colour indices), looking only at the
// rows in `rows` (the others are the same).
void FindChanges(const uint8_t* before, const uint8_t* now, ScreenChanges& changes,
                 const ChangedRows& rows = ChangedRows::All());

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

  // Shows `machine`'s screen as `render` has it; presents only what differs from the last Paint. Of the
  // graphics page only the rows `changed` are looked at; of the text screen only the cells whose
  // character, colours, blinking or cursor changed are drawn anew. Returns whether anything was presented.
  bool Paint(const Machine& machine, const RenderOptions& render, const ChangedRows& changed = ChangedRows::All());

 private:
  ChangedRows DrawChangedCells(const Machine& machine, const RenderOptions& render);
  bool PaintSurface(const ScreenChanges& changes);
  bool PaintRenderer(const ScreenChanges& changes);

  SDL_Window* window_ = nullptr;
  Painting painting_ = Painting::WindowSurface;
  PictureShape shape_;
  bool whole_ = true;
  DisplayMode shownMode_ = DisplayMode::Text;
  std::unique_ptr<uint8_t[]> shown_, next_;  // colour indices: what the window shows, what it is to show
  // The text screen as next_ was last drawn from it, so a blink or a typed letter redraws only its cells.
  uint8_t drawnText_[kTextBufferBytes] = {};
  RenderOptions drawnRender_;
  int drawnCursorCol_ = 0, drawnCursorRow_ = 0;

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

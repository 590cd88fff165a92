#include "platform/sdl/window_painter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zelmor {

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;

// The first and the last byte in which two rows of the screen differ (they do differ), eight at a time.
uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
static_assert(kScreenWidth % 8 == 0);
// The number of whole bytes of `diff` before its first differing byte in memory order, from the front or
// from the back.
int BytesBefore(uint64_t diff, bool fromFront) {
  const bool lowFirst = std::endian::native == std::endian::little;
  return (fromFront == lowFirst ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
}
int FirstDifference(const uint8_t* a, const uint8_t* b) {
  int x = 0;
  while (Word(a + x) == Word(b + x)) x += 8;
  return x + BytesBefore(Word(a + x) ^ Word(b + x), true);
}
int LastDifference(const uint8_t* a, const uint8_t* b) {
  int x = kScreenWidth - 8;
  while (Word(a + x) == Word(b + x)) x -= 8;
  return x + 7 - BytesBefore(Word(a + x) ^ Word(b + x), false);
}

// One row of the graphics page as colour indices 0-15, eight pixels at a time.
void CopyIndices(const uint8_t* page, uint8_t* indices) {
  for (int x = 0; x < kScreenWidth; x += 8) {
    const uint64_t w = Word(page + x) & 0x0F0F0F0F0F0F0F0Full;
    std::memcpy(indices + x, &w, sizeof w);
  }
}

// The window's surface is written as 0x00RRGGBB pixels.
bool TakesOurPixels(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

}  // namespace

bool RendersOnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  const std::string_view name = info.name;
  if (name.substr(0, 6) != "opengl") return false;
  // The renderer's context is current on this thread once it exists.
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (text == nullptr) return false;
  const std::string_view gl = reinterpret_cast<const char*>(text);
  return gl.find("llvmpipe") != std::string_view::npos || gl.find("softpipe") != std::string_view::npos ||
         gl.find("Software Rasterizer") != std::string_view::npos;
}

void FindChanges(const uint8_t* before, const uint8_t* now, ScreenChanges& changes, const ChangedRows& rows) {
  constexpr int kChunks = kScreenWidth / ScreenChanges::kChunk;
  static_assert(kScreenWidth % ScreenChanges::kChunk == 0 && ScreenChanges::kChunk % 8 == 0);
  // What differs in each chunk of columns within the band.
  struct Chunk {
    int left, right, top, bottom;
  };
  changes.count = 0;
  for (int band = 0; band < kScreenHeight; band += ScreenChanges::kBandRows) {
    const int end = std::min(band + ScreenChanges::kBandRows, kScreenHeight);
    Chunk chunks[kChunks];
    bool any = false;
    for (Chunk& c : chunks) c = {kScreenWidth, -1, -1, -1};
    for (int y = band; y < end; ++y) {
      const uint8_t* a = before + y * kScreenWidth;
      const uint8_t* b = now + y * kScreenWidth;
      if (!rows.rows.test(static_cast<std::size_t>(y)) || std::memcmp(a, b, kScreenWidth) == 0) continue;
      const int first = FirstDifference(a, b), last = LastDifference(a, b);
      for (int k = first / ScreenChanges::kChunk; k <= last / ScreenChanges::kChunk; ++k) {
        const int x0 = k * ScreenChanges::kChunk;
        if (std::memcmp(a + x0, b + x0, ScreenChanges::kChunk) == 0) continue;
        int l = x0, r = x0 + ScreenChanges::kChunk - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        Chunk& c = chunks[k];
        c.left = std::min(c.left, l);
        c.right = std::max(c.right, r);
        if (c.top < 0) c.top = y;
        c.bottom = y;
        any = true;
      }
    }
    if (!any) continue;
    // Clusters of changed chunks, from the left; the last one allowed takes in all the rest.
    const int firstRect = changes.count;
    for (int k = 0; k < kChunks; ++k) {
      const Chunk& c = chunks[k];
      if (c.top < 0) continue;
      PixelRect* last = changes.count > firstRect ? &changes.rects[changes.count - 1] : nullptr;
      const bool join = last != nullptr && (c.left - (last->x + last->w) < ScreenChanges::kGapPixels ||
                                            changes.count - firstRect == ScreenChanges::kRectsPerBand);
      if (!join) {
        changes.rects[changes.count++] = {c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
        continue;
      }
      const int top = std::min(last->y, c.top), bottom = std::max(last->y + last->h - 1, c.bottom);
      *last = {last->x, top, c.right - last->x + 1, bottom - top + 1};
    }
  }
}

WindowPainter::WindowPainter()
    : shown_(std::make_unique<uint8_t[]>(kPixelCount)), next_(std::make_unique<uint8_t[]>(kPixelCount)) {}

bool WindowPainter::Open(SDL_Window* window, Painting painting, const PictureShape& shape, std::string& error) {
  window_ = window;
  shape_ = shape;
  whole_ = true;
  if (painting == Painting::WindowSurface) {
    // The surface must be plain memory that the desktop copies from, not an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface != nullptr && TakesOurPixels(surface)) {
      painting_ = Painting::WindowSurface;
      return true;
    }
  }
  painting_ = Painting::Renderer;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr && RendersOnSoftwareGl(renderer_)) {
    // The check before the window opened could not tell: OpenGL drawn by the CPU costs many times what
    // painting the surface does. Its threads stay, but not its work.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface != nullptr && TakesOurPixels(surface)) {
      painting_ = Painting::WindowSurface;
      return true;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer_ != nullptr) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
  }
  if (picture_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  rgb_ = std::make_unique<uint32_t[]>(kPixelCount);
  return true;
}

void WindowPainter::Close() {
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  sharp_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool WindowPainter::Paint(const Machine& machine, const RenderOptions& render, const ChangedRows& changed) {
  if (window_ == nullptr) return false;
  // Of the graphics page only the rows that the program changed; of the text screen the cells that changed
  // (blinking and the cursor change it without the program).
  const bool all = whole_ || machine.mode != shownMode_;
  const bool text = machine.mode == DisplayMode::Text;
  const ChangedRows rows = all ? ChangedRows::All() : text ? DrawChangedCells(machine, render) : changed;
  if (all) {
    RenderScreenIndices(machine, render, next_.get());
  } else if (!text) {
    if (rows.rows.none()) return false;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (rows.rows.test(static_cast<std::size_t>(y)))
        CopyIndices(machine.framebuffer + y * kScreenWidth, next_.get() + y * kScreenWidth);
    }
  }
  if (text) {
    std::memcpy(drawnText_, machine.textBuffer, sizeof drawnText_);
    drawnRender_ = render;
    drawnCursorCol_ = machine.cursorCol;
    drawnCursorRow_ = machine.cursorRow;
  }
  if (rows.rows.none()) return false;
  ScreenChanges changes;
  if (whole_) {
    changes.rects[0] = {0, 0, kScreenWidth, kScreenHeight};
    changes.count = 1;
  } else {
    FindChanges(shown_.get(), next_.get(), changes, rows);
  }
  if (changes.count == 0) return false;
  const bool presented = painting_ == Painting::WindowSurface ? PaintSurface(changes) : PaintRenderer(changes);
  if (!presented) {
    whole_ = true;  // all of it again next time
    return false;
  }
  if (all) {
    std::memcpy(shown_.get(), next_.get(), kPixelCount);
  } else {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (rows.rows.test(static_cast<std::size_t>(y))) {
        std::memcpy(shown_.get() + y * kScreenWidth, next_.get() + y * kScreenWidth, kScreenWidth);
      }
    }
  }
  shownMode_ = machine.mode;
  whole_ = false;
  return true;
}

// Draws into next_ the cells of the text screen that differ from what it was last drawn from: their
// character or colours, a blinking one when the blink turned, the cursor's cells when it moved or blinked.
// Returns their pixel rows.
ChangedRows WindowPainter::DrawChangedCells(const Machine& machine, const RenderOptions& render) {
  ChangedRows rows;
  const bool blinkTurned = render.blinkVisible != drawnRender_.blinkVisible;
  const bool cursorChanged = render.cursorVisible != drawnRender_.cursorVisible ||
                             machine.cursorCol != drawnCursorCol_ || machine.cursorRow != drawnCursorRow_;
  for (int row = 0; row < kTextRows; ++row) {
    bool drawn = false;
    for (int column = 0; column < kTextColumns; ++column) {
      const int at = (row * kTextColumns + column) * 2;
      const bool cursorCell = cursorChanged && ((column == machine.cursorCol - 1 && row == machine.cursorRow - 1) ||
                                                (column == drawnCursorCol_ - 1 && row == drawnCursorRow_ - 1));
      if (machine.textBuffer[at] == drawnText_[at] && machine.textBuffer[at + 1] == drawnText_[at + 1] &&
          !(blinkTurned && (machine.textBuffer[at + 1] & 0x80) != 0) && !cursorCell) {
        continue;
      }
      RenderTextCellIndices(machine, render, column, row, next_.get());
      drawn = true;
    }
    if (drawn) {
      constexpr int kCellHeight = kScreenHeight / kTextRows;
      for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) rows.rows.set(static_cast<std::size_t>(y));
    }
  }
  return rows;
}

bool WindowPainter::PaintSurface(const ScreenChanges& changes) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after the window's size changed
  if (surface == nullptr || !TakesOurPixels(surface)) return false;
  const PictureRect place = FitPicture(surface->w, surface->h, shape_);
  if (surface->pixels != surfacePixels_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
    surfacePixels_ = surface->pixels;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    whole_ = true;
  }
  if (place.w <= 0 || place.h <= 0) return false;
  scaler_.Configure(place.w, place.h);
  const int pitch = surface->pitch / 4;
  uint32_t* origin = static_cast<uint32_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(place.y) * pitch + place.x;
  if (whole_) {
    SDL_FillRect(surface, nullptr, 0);  // the bars around the picture
    scaler_.Paint(next_.get(), {0, 0, place.w, place.h}, origin, pitch);
    return SDL_UpdateWindowSurface(window_) == 0;
  }
  SDL_Rect rects[ScreenChanges::kMaxRects];
  int count = 0;
  for (int i = 0; i < changes.count; ++i) {
    const PixelRect area = scaler_.Affected(changes.rects[i]);
    if (area.Empty()) continue;
    scaler_.Paint(next_.get(), area, origin, pitch);
    rects[count++] = SDL_Rect{place.x + area.x, place.y + area.y, area.w, area.h};
  }
  return count > 0 && SDL_UpdateWindowSurfaceRects(window_, rects, count) == 0;
}

bool WindowPainter::PaintRenderer(const ScreenChanges& changes) {
  // The rows that changed go to the texture; the card then scales and shows the whole window anew.
  int top = kScreenHeight, bottom = 0;
  for (int i = 0; i < changes.count; ++i) {
    top = std::min(top, changes.rects[i].y);
    bottom = std::max(bottom, changes.rects[i].y + changes.rects[i].h);
  }
  for (int i = top * kScreenWidth; i < bottom * kScreenWidth; ++i) rgb_[i] = kPalette[next_[i] & 15];
  const SDL_Rect rows{0, top, kScreenWidth, bottom - top};
  SDL_UpdateTexture(picture_, &rows, rgb_.get() + top * kScreenWidth,
                    kScreenWidth * static_cast<int>(sizeof(uint32_t)));

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const PictureRect r = FitPicture(outW, outH, shape_);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (r.w > 0 && r.h > 0) {
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    const bool whole = r.w % kScreenWidth == 0 && r.h % kScreenHeight == 0;
    // Blown up by whole multiples with sharp pixels, then smoothed down to the window: crisp at any size,
    // and at 4:3 no row of pixels is taller than the next.
    const int wantW = kScreenWidth * ((r.w + kScreenWidth - 1) / kScreenWidth);
    const int wantH = kScreenHeight * ((r.h + kScreenHeight - 1) / kScreenHeight);
    if (!whole && SDL_RenderTargetSupported(renderer_) &&
        (sharp_ == nullptr || sharpW_ != wantW || sharpH_ != wantH)) {
      if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wantW, wantH);
      if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharpW_ = wantW;
      sharpH_ = wantH;
    }
    if (!whole && sharp_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace zelmor

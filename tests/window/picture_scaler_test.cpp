// The window's own scaling gives the picture SDL's software renderer gave, pixel for pixel, at every size
// the window shows it (blown up by whole multiples, then smoothed down), and a change repaints only
// window pixels that it really touches.
#include "platform/sdl/picture_scaler.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/screen_render.h"

namespace zelmor {
namespace {

std::vector<uint8_t> RandomPicture(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  // Runs of colour, as the game draws them, with single pixels among them.
  for (std::size_t i = 0; i < picture.size();) {
    const auto colour = static_cast<uint8_t>(random() % 16);
    const std::size_t run = 1 + random() % 12;
    for (std::size_t k = 0; k < run && i < picture.size(); ++k) picture[i++] = colour;
  }
  return picture;
}

// The picture at w x h as the window painted it with SDL's software renderer: a streaming texture blown
// up to whole multiples on a target texture with nearest pixels, then copied smoothly to the window.
std::vector<uint32_t> PaintedBySdl(const std::vector<uint8_t>& picture, int w, int h) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  std::vector<uint32_t> rgb(picture.size());
  for (std::size_t i = 0; i < picture.size(); ++i) rgb[i] = kPalette[picture[i]];
  SDL_UpdateTexture(texture, nullptr, rgb.data(), kScreenWidth * 4);
  const SDL_Rect dst{0, 0, w, h};
  if (w % kScreenWidth == 0 && h % kScreenHeight == 0) {
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
  } else {
    const int sharpW = kScreenWidth * ((w + kScreenWidth - 1) / kScreenWidth);
    const int sharpH = kScreenHeight * ((h + kScreenHeight - 1) / kScreenHeight);
    SDL_Texture* sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sharpW, sharpH);
    SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(renderer, sharp);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, sharp, nullptr, &dst);
    SDL_DestroyTexture(sharp);
  }
  SDL_RenderPresent(renderer);
  std::vector<uint32_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = row[x] & 0xFFFFFF;
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return out;
}

std::vector<uint32_t> PaintedByScaler(const PictureScaler& scaler, const std::vector<uint8_t>& picture) {
  std::vector<uint32_t> out(static_cast<std::size_t>(scaler.Width()) * scaler.Height());
  scaler.Paint(picture.data(), {0, 0, scaler.Width(), scaler.Height()}, out.data(), scaler.Width());
  return out;
}

// The sizes the window shows the picture at: scale 1 and 2 and fullscreen on 1600x1200 at 4:3, square
// pixels by whole multiples, and a few odd window sizes.
const PixelRect kSizes[] = {{0, 0, 640, 480},  {0, 0, 1280, 960}, {0, 0, 1600, 1200}, {0, 0, 640, 350},
                            {0, 0, 1280, 700}, {0, 0, 1440, 1080}, {0, 0, 997, 613},  {0, 0, 320, 240}};

TEST(PictureScaler, PaintsWhatSdlsSoftwareRendererPainted) {
  const auto picture = RandomPicture(7);
  for (const PixelRect& size : kSizes) {
    PictureScaler scaler;
    scaler.Configure(size.w, size.h);
    const auto ours = PaintedByScaler(scaler, picture);
    const auto sdl = PaintedBySdl(picture, size.w, size.h);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] != sdl[i] && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << size.w << "x" << size.h << ": first at (" << first % size.w << ", " << first / size.w
                          << ") " << std::hex << ours[first] << " instead of " << sdl[first];
  }
}

TEST(PictureScaler, AChangeRepaintsOnlyThePixelsOverIt) {
  for (const PixelRect& size : kSizes) {
    PictureScaler scaler;
    scaler.Configure(size.w, size.h);
    auto picture = RandomPicture(11);
    auto before = PaintedByScaler(scaler, picture);
    const PixelRect changes[] = {{0, 0, 1, 1}, {639, 349, 1, 1}, {100, 30, 300, 2}, {320, 0, 1, 350}, {0, 0, 640, 350}};
    for (const PixelRect& c : changes) {
      for (int y = c.y; y < c.y + c.h; ++y) {
        for (int x = c.x; x < c.x + c.w; ++x) picture[y * kScreenWidth + x] ^= 0x0F;
      }
      const PixelRect area = scaler.Affected(c);
      // Repainting only the area over the change gives the whole new picture ...
      auto repainted = before;
      scaler.Paint(picture.data(), area, repainted.data(), size.w);
      const auto after = PaintedByScaler(scaler, picture);
      EXPECT_TRUE(repainted == after) << size.w << "x" << size.h << " change at " << c.x << "," << c.y;
      // ... and reaches no further than the change's own window pixels and their blended edges.
      EXPECT_LE(area.w, (c.w + 2) * ((size.w + kScreenWidth - 1) / kScreenWidth)) << size.w << " " << c.x;
      EXPECT_LE(area.h, (c.h + 2) * ((size.h + kScreenHeight - 1) / kScreenHeight)) << size.h << " " << c.y;
      before = after;
    }
  }
}

}  // namespace
}  // namespace zelmor

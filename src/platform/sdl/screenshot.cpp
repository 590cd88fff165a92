/*
 * Renders the screen's colour indices, scales them at the picture's base size and writes the
 * result as a PNG under the next free number. The window itself is not read, so its size and bars
 * have no effect.
 */
#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/media/png_writer.h"
#include "platform/pc/screen_render.h"
#include "platform/sdl/picture_scaler.h"

namespace zelmor {

std::string SaveScreenshot(const Machine& screen, const PictureShape& shape, int& number) {
  // The picture at scale 1, scaled as the window scales it.
  std::vector<uint8_t> indices(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderOptions render;
  render.blinkVisible = true;
  render.cursorVisible = false;
  RenderScreenIndices(screen, render, indices.data());
  const int width = PictureBaseWidth(shape), height = PictureBaseHeight(shape);
  PictureScaler scaler;
  scaler.Configure(width, height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  scaler.Paint(indices.data(), PixelRect{0, 0, width, height}, pixels.data(), width);

  // Numbers already taken are stepped over, at most 1000 in one call. The count goes up before the
  // name is made, so 0 first tries zelmor-001.png, and a failed write still uses its number up.
  for (int tries = 0; tries < 1000; ++tries) {
    ++number;
    char name[32];
    std::snprintf(name, sizeof name, "zelmor-%03d.png", number);
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) continue;
    return WriteRgbPng(name, width, height, pixels.data()) ? std::string("screen saved as ") + name
                                                            : std::string("cannot write ") + name;
  }
  return "no free name for a screenshot";
}

}  // namespace zelmor

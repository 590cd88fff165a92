/*
 * Draws the machine's screen as colour indices, scales them in memory to the picture's base size,
 * and writes the pixels to a numbered PNG file. The picture is finished before the search for a
 * name starts, so trying several names repeats only the write.
 */
#include "platform/sdl/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media/png_writer.h"
#include "platform/pc/screen_render.h"
#include "platform/sdl/picture_scaler.h"

namespace zelmor {

Screenshot SaveScreenshot(const Machine& screen, const PictureShape& shape, int& number) {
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

  Screenshot shot;
  // Only a name already taken goes on to the next try; another error ends the search with its
  // reason. With number at 4 and zelmor-005.png present, the picture goes to zelmor-006.png and
  // number is left at 6.
  for (int tries = 0; tries < 1000; ++tries) {
    ++number;
    char name[32];
    std::snprintf(name, sizeof name, "zelmor-%03d.png", number);
    const int error = WriteRgbPngNew(name, width, height, pixels.data());
    if (error == EEXIST) continue;
    shot.saved = error == 0;
    if (shot.saved) {
      shot.line = std::string("screen saved as ") + name;
    } else {
      shot.line = std::string("cannot write ") + name + ": " + std::strerror(error);
      shot.note = std::string("picture not saved: ") + std::strerror(error);
    }
    return shot;
  }
  shot.line = "no free name for a screenshot";
  shot.note = "picture not saved: no free name";
  return shot;
}

}  // namespace zelmor

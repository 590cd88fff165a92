/*
 * Turns packed 32-bit pixels into PNG files through libpng. A screen is first rendered into a
 * pixel buffer; both file writers then unpack the pixels to RGB bytes before they open anything,
 * and share one routine that encodes and closes. They differ in the opening: one replaces an
 * existing file, the other insists on a new one and removes it if writing fails.
 */
#include "platform/media/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/media/new_file.h"
#include "platform/pc/screen_render.h"

namespace zelmor {

namespace {

// libpng reports a failure by jumping back to the setjmp; this frame owns nothing that needs unwinding.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const png_byte* rgb, int width, int height) {
  // Must come before the other libpng calls here, since an error in any of them jumps back to this
  // point.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WriteScreenPng(const std::string& path, const Machine& machine) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderOptions options;
  options.blinkVisible = true;
  options.cursorVisible = false;
  RenderScreen(machine, options, pixels.data());
  return WriteRgbPng(path, kScreenWidth, kScreenHeight, pixels.data());
}

namespace {

std::vector<png_byte> Rgb(int width, int height, const uint32_t* pixels) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<png_byte> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    // 0xFF8000 becomes the bytes FF, 80, 00; the casts drop whatever lies above each byte.
    rgb[3 * i] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(pixels[i]);
  }
  return rgb;
}

// Writes the image into `file` and closes it: false when a write or the closing failed.
bool WriteAndClose(std::FILE* file, int width, int height, const std::vector<png_byte>& rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool written = info != nullptr && WriteRows(png, info, file, rgb.data(), width, height);
  // Either pointer may still be null here, when libpng could not allocate it.
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  const bool flushed = std::fflush(file) == 0;
  // The close stands first in the condition so that it runs even after a failed write.
  return std::fclose(file) == 0 && written && flushed;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* pixels) {
  const std::vector<png_byte> rgb = Rgb(width, height, pixels);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  return WriteAndClose(file, width, height, rgb);
}

int WriteRgbPngNew(const std::string& path, int width, int height, const uint32_t* pixels) {
  const std::vector<png_byte> rgb = Rgb(width, height, pixels);
  int error = 0;
  std::FILE* file = OpenNewFile(path, error);
  if (file == nullptr) return error;
  // Cleared so that an older error is not reported as this one; a failure that sets no errno
  // becomes EIO.
  errno = 0;
  if (WriteAndClose(file, width, height, rgb)) return 0;
  error = errno != 0 ? errno : EIO;
  // Reached only once OpenNewFile has made the file, so a file that already had the name is not
  // removed.
  std::remove(path.c_str());
  return error;
}

}  // namespace zelmor

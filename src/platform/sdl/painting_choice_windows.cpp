// Choosing how the picture reaches the window, on Windows: the window's own surface, which the desktop
// copies as it is (GDI), unless the user names a renderer. The picture is small and only its changes are
// painted, which costs little with or without a graphics card; a Direct3D renderer, by contrast, is drawn
// by the CPU on a machine without one (and under wine through OpenGL, many times the cost).
#include <cstdlib>
#include <string_view>

#include "platform/sdl/window_painter.h"

namespace zelmor {

// No look at OpenGL is taken on Windows: it cannot be found out without loading the driver.
bool OpenGlDrawnByCpu() { return false; }

Painting ChoosePainting() {
  if (const char* asked = std::getenv("SDL_RENDER_DRIVER"); asked != nullptr) {
    return std::string_view(asked) == "software" ? Painting::WindowSurface : Painting::Renderer;
  }
  return Painting::WindowSurface;
}

}  // namespace zelmor

// Choosing how the picture reaches the window, on Linux and the other POSIX desktops: a look at OpenGL in
// a child process, so no driver stays loaded in the game's.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#if defined(__unix__)
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/sdl/window_painter.h"

namespace zelmor {

namespace {

#if defined(__linux__)
// Whether any device a graphics card's driver draws through is there.
bool HasGraphicsDevice() {
  for (const char* pattern : {"/dev/dri/*", "/dev/nvidia[0-9]*"}) {
    glob_t found{};
    const bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    if (any) return true;
  }
  return false;
}
#endif


}  // namespace

bool OpenGlDrawnByCpu() {
#if defined(__unix__)
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The child opens a hidden window with the renderer SDL would take, looks, and ends at once (without
    // the exit handlers of the parent's program).
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    int verdict = 2;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
      SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
      if (renderer != nullptr) verdict = RendersOnSoftwareGl(renderer) ? 1 : 0;
    }
    _exit(verdict);
  }
  // A driver that hangs does not hold the game up for long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
#else
  return false;
#endif
}

Painting ChoosePainting() {
  if (const char* asked = std::getenv("SDL_RENDER_DRIVER"); asked != nullptr) {
    return std::string_view(asked) == "software" ? Painting::WindowSurface : Painting::Renderer;
  }
#if defined(__linux__)
  // Without a graphics device every OpenGL is drawn by the CPU: no need to try one.
  if (!HasGraphicsDevice()) return Painting::WindowSurface;
#endif
  return OpenGlDrawnByCpu() ? Painting::WindowSurface : Painting::Renderer;
}

}  // namespace zelmor

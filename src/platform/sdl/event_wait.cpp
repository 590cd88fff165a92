#include "platform/sdl/event_wait.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>  // last: on X11 it brings Xlib's macros (None, Status, Bool ...)

#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#endif

namespace zelmor {

bool WaitForEvents([[maybe_unused]] SDL_Window* window, int timeoutMs) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    pollfd server{ConnectionNumber(info.info.x11.display), POLLIN, 0};
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      // Sends what was asked of the server and takes in what it sent, as SDL's own wait does first.
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
      const int left = timeoutMs - static_cast<int>(SDL_GetTicks() - start);
      if (left <= 0) return false;
      // Game controllers and sensors are read by pumping, not through the server: as SDL does, they are
      // looked at every millisecond while one is plugged in.
      const bool pads = SDL_NumJoysticks() > 0 || SDL_NumSensors() > 0;
      const int ready = poll(&server, 1, pads ? 1 : left);
      if (ready != 0) return true;  // the server sent something, or a signal came
      if (!pads) return false;
    }
  }
#endif
  return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
}

}  // namespace zelmor

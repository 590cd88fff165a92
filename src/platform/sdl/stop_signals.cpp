#include "platform/sdl/stop_signals.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>

namespace zelmor {

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

// Only the standard's signal calls, so that every system's build has them; the next one of the same kind
// ends the program at once.
extern "C" void OnStopSignal(int signal) {
  caught.store(signal);
  std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchStopSignals() {
  // SDL would turn both into a quit event, which the program cannot tell from a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);
}

int StopSignal() { return caught.load(); }

int StopSignalStatus() { return StopSignal() == 0 ? 0 : 128 + StopSignal(); }

const char* StopSignalName() {
  switch (StopSignal()) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

}  // namespace zelmor

#include "platform/sdl/stop_signals.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <atomic>

namespace zelmor {

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void OnStopSignal(int signal) { caught.store(signal); }

}  // namespace

void CatchStopSignals() {
  // SDL would turn both into a quit event, which the program cannot tell from a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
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

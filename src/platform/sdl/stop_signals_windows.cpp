// SIGTERM and SIGINT on Windows: the C runtime's signals. Windows raises SIGINT for Ctrl+C in the console
// the program was started from (and wine for the POSIX signal); SIGTERM comes only from raise() or wine.
// The same statuses as on POSIX (128 + the signal's number), so the two builds end alike.
#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>

#include "platform/sdl/stop_signals.h"

namespace zelmor {

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

// The runtime resets the handler before calling it: a second signal ends the program at once.
extern "C" void OnStopSignal(int signal) { caught.store(signal); }

}  // namespace

void CatchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (const int signal : {SIGTERM, SIGINT}) std::signal(signal, OnStopSignal);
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

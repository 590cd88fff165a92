// Waiting for the desktop's next event without SDL's wake-up.
//
// On X11, SDL_WaitEventTimeout wakes itself: every event added while it waits, even one made on its own
// thread from what the server sent, makes it send a message to its window over a second connection to
// the server. The server takes that connection's requests in no set order with the window's own, so a
// message sent just before the window is destroyed can reach the server after the window is gone, and the
// error the server answers with ends the process (exit status 1) when SDL closes that connection. The
// window waits here instead, on the server's connection itself, and so sends nothing.
#pragma once

struct SDL_Window;

namespace zelmor {

// Waits up to `timeoutMs` for an event for `window` (or a signal). Returns whether events may be waiting,
// false when the time ran out and the desktop sent nothing.
bool WaitForEvents(SDL_Window* window, int timeoutMs);

}  // namespace zelmor

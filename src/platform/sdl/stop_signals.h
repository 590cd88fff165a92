// SIGTERM and SIGINT to the window: the program ends at its next step as if the window were closed
// (touching no file), with the conventional exit status 128 + the signal's number, and says so on standard
// error. A second signal while it ends ends it at once.
#pragma once

namespace zelmor {

// Catches the signals from now on (before SDL starts, which must then leave them alone).
void CatchStopSignals();
// The signal caught, or 0.
int StopSignal();
// The exit status for the signal caught: 128 + its number (143 for SIGTERM, 130 for SIGINT).
int StopSignalStatus();
// "SIGTERM", "SIGINT".
const char* StopSignalName();

}  // namespace zelmor

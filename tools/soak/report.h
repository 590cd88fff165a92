// The soak's figures and faults: what it counts, how a fault is reported (and the moment of the first one
// dumped, with --replay --dump), what a run has shown, and the summary at the end.
#pragma once

#include <cstdint>
#include <string>

namespace zelmor::soak {

struct Figures {
  int64_t runs = 0, games = 0, ticks = 0, captures = 0, lifeLosses = 0, levels = 0, faults = 0;
  int64_t cappedRuns = 0, farewells = 0, titleEscapes = 0, breaks = 0;
  int64_t fieldChecks = 0, fieldChecksSkipped = 0;  // skipped: the field already showed a fault
  int64_t bigCaptures = 0;  // captures that took the field from below 90 % to 100 % or more
  int64_t virtualMicros = 0;
  int64_t bestLevel = 0;  // the highest level a run reached
};
extern Figures gFigures;

// --replay with --dump: the dumps of the moment of the first fault go here (empty: none).
extern std::string gDumpDir;

void Fault(const char* what, const std::string& detail);
// The run has shown `what` (a kind of capture, of life loss, a menu answer, ...).
void Cover(const std::string& what);
// What the run has shown, after its name.
void PrintCovered(const std::string& name, int64_t virtualSeconds);
void PrintFigures(double seconds);

}  // namespace zelmor::soak

// The run-time's own endings: a run-time error with its report, and the Ctrl-Break ending.
#include <cstdio>
#include <string>

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/input_tap.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"

namespace zelmor {

namespace {

struct ErrorMeaning {
  int code;
  std::string_view text;
};

constexpr ErrorMeaning kMeanings[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    // The critical errors: what DOS reported about the device itself.
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
};

constexpr int kBreakExitCode = 255;

}  // namespace

std::string_view RunErrorMeaning(int code) {
  for (const ErrorMeaning& meaning : kMeanings) {
    if (meaning.code == code) return meaning.text;
  }
  return "Unknown error";
}

void RunError(int code, std::string_view fileName) {
  std::string report = "run-time error " + std::to_string(code) + ": " + std::string(RunErrorMeaning(code));
  if (!fileName.empty()) report += " (file " + std::string(fileName) + ")";
  std::fprintf(stderr, "zelmor: %s\n", report.c_str());

  Machine& m = TheMachine();
  // The error is how the program ends; a Ctrl-Break still pending must not end it a second way.
  m.breakPending = false;
  // The report is written on the text screen, so the player must be looking at it: from the graphics
  // mode the display goes back to a blank text screen, as the BIOS mode change leaves it.
  RestoreCrtMode();
  if (WhereX() != 1) WriteLn();
  report[0] = 'R';
  WriteLn(report);
  ProgramEnd end;
  end.exitCode = code;
  end.runError = code;
  end.fileName = fileName;
  throw end;
}

void CheckBreak() {
  TheInputTap().BreakCheck();
  Machine& m = TheMachine();
  if (!m.breakPending) return;
  m.breakPending = false;  // the "^C" below is console output too
  ClearKeyBuffer();
  m.pendingScan = -1;
  WriteLn("^C");
  Halt(kBreakExitCode);
}

}  // namespace zelmor

// The emulated PC: one Machine holds everything the game's platform services act on -- the graphics page,
// the colour text memory, the display mode, the keyboard buffer, the speaker and the random generator.
// Backends (window, headless) fill the keyboard buffer, keep the clock and show the screens; the services
// in console.h, graph.h and friends read and write the Machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelmor {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextBufferBytes = kTextColumns * kTextRows * 2;  // 4000: character, attribute per cell
constexpr int kKeyBufferSize = 15;                              // keystrokes the PC's buffer holds

enum class DisplayMode { Text, Graphics };

// One keystroke as the BIOS stores it: a character code, or 0 and a scan code for an extended key.
struct Keystroke {
  uint8_t code = 0;
  uint8_t scan = 0;
};

// An edge of the speaker: from `micros` on, the speaker sounds `hz` (0 = silent).
struct SpeakerEdge {
  int64_t micros = 0;
  int hz = 0;
};

enum class WriteMode : uint8_t { Copy = 0, Xor = 1 };

// Drawing settings of the graphics device (see graph.h for the operations).
struct GraphState {
  int viewX1 = 0, viewY1 = 0, viewX2 = kScreenWidth - 1, viewY2 = kScreenHeight - 1;
  bool viewClip = false;
  int color = 15;
  int fillPattern = 1;  // SolidFill
  int fillColor = 15;
  int lineStyle = 0;
  unsigned linePattern = 0xFFFF;
  int lineThickness = 1;
  WriteMode writeMode = WriteMode::Copy;
  int font = 0;       // DefaultFont
  int direction = 0;  // HorizDir
  int charSize = 1;
  int curX = 0, curY = 0;
  int result = 0;  // GraphResult
  bool initialised = false;
};

struct Machine {
  // Screens. The graphics page keeps its content while the text mode is shown.
  uint8_t framebuffer[kScreenHeight * kScreenWidth] = {};
  uint8_t textBuffer[kTextBufferBytes] = {};
  DisplayMode mode = DisplayMode::Text;
  GraphState graph;
  bool graphicsAvailable = true;  // false: InitGraph fails (no window could be opened, or a test says so)

  // Console.
  int cursorCol = 1, cursorRow = 1;  // 1-based
  uint8_t textAttr = 0x07;
  uint8_t startupAttr = 0x07;  // the attribute found at program start; TextMode goes back to it
  bool readingLine = false;    // ReadLn is reading a line (a page then offers the phone's keyboard)

  // Keyboard: the BIOS ring of keystrokes, and the scan code still owed by ReadKey after an extended key.
  Keystroke keys[kKeyBufferSize];
  int keyHead = 0, keyCount = 0;
  int pendingScan = -1;
  bool breakPending = false;  // Ctrl-Break seen, acted on at the next ReadKey or console output
  bool delaySinceIdle = true;  // a non-zero Delay ran since the last KeyPressed that found no key

  // Speaker: the current tone and every edge since clock 0.
  int speakerHz = 0;
  std::vector<SpeakerEdge> speakerTimeline;

  // Random generator.
  uint32_t randSeed = 0;
  bool seedFixed = false;  // --seed given: Randomize keeps it

  // Interval-timer hardware (channel 0 of the 8253 and the BIOS tick count), derived from the clock.
  int64_t pitPhaseMicros = 0;  // when channel 0 last restarted counting from 65536
  uint16_t pitBaseTicks = 0;   // the BIOS tick count at that moment
};

namespace detail {
extern Machine* theMachine;
Machine& CreateMachine();
}  // namespace detail

// The one machine of the program, made on first use and never moved, so the pixel reads of play reach it
// without a call. ResetMachine() brings it to its power-on state (tests call it between cases).
inline Machine& TheMachine() {
  return detail::theMachine != nullptr ? *detail::theMachine : detail::CreateMachine();
}
void ResetMachine();

}  // namespace zelmor

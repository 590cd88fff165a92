// The window's command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdl/letterbox.h"

namespace zelmor {

struct WindowOptions {
  PictureShape shape;      // --square-pixels, --integer-scale
  int scale = 0;           // --scale N: the window starts at N times 640x480 (0: as large as fits)
  std::string scaleFrom;   // where that scale was asked for, for the line when it does not fit
  bool fullscreen = false;  // --fullscreen
  bool mute = false;        // --mute
  int volume = 50;          // --volume N, 0-100
  bool noPause = false;     // --no-pause: the game's clock runs on while the window is minimised or unfocused
  bool seedGiven = false;   // --seed N
  uint32_t seed = 0;
  std::string recordFile;   // --record FILE: write a recording of the run
  std::string replayFile;   // --replay FILE: show a recorded run again
  std::string dataDir;      // --data-dir DIR: the folder of the high-score file and the screenshots
};

// Fills `options` from the command line; on an unknown or malformed option returns false with the
// message in `error`.
bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::string& error);

}  // namespace zelmor

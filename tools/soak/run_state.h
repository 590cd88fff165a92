// What the soak knows of the program run under way: where the program is (for the random player), what the
// checks keep between the moments they hang on, and what the run has shown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/game_state.h"

namespace zelmor::soak {

struct RunState {
  int index = 0;
  bool faulted = false;
  bool inSignIn = false, inEndMenu = false, inLevelPanel = false, inFarewell = false;
  bool lossPending = false;  // a life is being lost: check the field once the loss has cleared it
  bool breakSent = false;
  Real highestScore = 0;     // the best Score seen in this run
  Real levelPercent = 0;     // PercentCleared at the last capture of this level
  int16_t level = 1;
  // A field check has found a fault: the mark stays until the field is drawn anew, and is reported once.
  bool fieldMarked = false;
  // The trail steps drawn in the current cut (each one marker step on red), and the counted steps so far.
  struct Step {
    int16_t x1, y1, x2, y2;
  };
  std::vector<Step> drawn;
  int16_t stepsSeen = 0;
  // Where the marker has been since the field was last kept, one entry a position; and, at a capture, the
  // red regions that its path from the claimed area separates (0: not red, or on the path).
  std::vector<std::pair<int16_t, int16_t>> path;
  std::vector<int> cutRegions;
  std::vector<int> cutSides;  // the regions beside the path (two or more when it cuts something off)
  // The screen as it was when no cut was under way (at each capture and each reset of the marker), without
  // the bouncing line and the marker.
  std::vector<uint8_t> before;
  // What the run has shown, for --cover: the kinds of capture by the Trail's shape, the kinds of life loss,
  // the end-of-game menu's answers.
  std::vector<std::string> covered;
};

extern RunState gRun;

}  // namespace zelmor::soak

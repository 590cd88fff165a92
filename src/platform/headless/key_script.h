// The key script of a headless run: the keystrokes a player would type, and when each arrives.
//
// A script is a list of arrivals. Each arrival is one or more keystrokes that enter the keyboard buffer
// together (a single key, the characters of a quoted string, or a [ ] group), `waitMicros` after the
// program has read the last keystroke of the arrival before it (the first arrival: after clock 0).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"

namespace zelmor {

// One thing the script presses: a keystroke for the buffer, or Ctrl-Break.
struct ScriptKey {
  Keystroke key;
  bool isBreak = false;
  bool isPause = false;  // the PC's Pause key (an arrival of its own)
};

struct KeyArrival {
  int64_t waitMicros = 0;
  // A key held down this long (hold:KEY:MS): its one keystroke, then the keyboard's repeats until it comes
  // up. 0: pressed and let go at once.
  int64_t holdMicros = 0;
  // Its keystrokes: keyCount (never 0) of the script's keys from firstKey on.
  uint32_t firstKey = 0, keyCount = 0;
};

struct KeyScript {
  std::vector<KeyArrival> arrivals;
  std::vector<ScriptKey> keys;  // every arrival's keystrokes, one after the other
  // A wait after the last keystroke: the script runs out that long after the last one is read.
  int64_t trailingWaitMicros = 0;

  std::span<const ScriptKey> KeysOf(const KeyArrival& arrival) const {
    return std::span<const ScriptKey>(keys).subspan(arrival.firstKey, arrival.keyCount);
  }
};

// Parses a script. On a mistake returns nothing and sets `error` to a message naming the line and column.
std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string& error);

}  // namespace zelmor

/*
 * Lays the command line over options the caller has already filled: what isn't named keeps its
 * value, a repeated option takes its last one, and the plain switches can only turn things on. The
 * first bad argument ends the pass with a message, leaving the earlier ones written.
 */
#include "platform/sdl/window_options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace zelmor {

namespace {

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. Trailing characters, as in
// "5x", and overflow (through errno) are refused, and `value` is then left untouched.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    long long value = 0;
    auto number = [&](long long low, long long high) {
      if (!ParseNumber(next, low, high, value)) {
        error = std::string(arg) + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
      }
      // Steps over the number, so that the loop doesn't take it for an option.
      ++i;
      return true;
    };
    if (arg == "--square-pixels") {
      options.shape.squarePixels = true;
    } else if (arg == "--integer-scale") {
      options.shape.integerScale = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--mute") {
      options.mute = true;
    } else if (arg == "--no-pause") {
      options.noPause = true;
    } else if (arg == "--scale") {
      if (!number(1, 8)) return false;
      options.scale = static_cast<int>(value);
      options.scaleFrom = "--scale " + std::to_string(value);
    } else if (arg == "--volume") {
      if (!number(0, 100)) return false;
      options.volume = static_cast<int>(value);
    } else if (arg == "--seed") {
      if (!number(0, 0xFFFFFFFFLL)) return false;
      // A flag of its own, since 0 is a valid seed.
      options.seedGiven = true;
      options.seed = static_cast<uint32_t>(value);
    } else if (arg == "--record" || arg == "--replay" || arg == "--data-dir") {
      // An empty name is refused because an empty string in the options means not given.
      if (next == nullptr || *next == '\0') {
        error = std::string(arg) + (arg == "--data-dir" ? " needs a folder" : " needs a file");
        return false;
      }
      (arg == "--record" ? options.recordFile : arg == "--replay" ? options.replayFile : options.dataDir) = next;
      ++i;
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  // Checked after the loop, so the order of the options doesn't matter.
  if (!options.replayFile.empty() && (options.seedGiven || !options.recordFile.empty())) {
    error = "--replay brings its own seed and keys: it takes no --seed or --record";
    return false;
  }
  return true;
}

}  // namespace zelmor

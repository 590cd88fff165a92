// The headless dumps write the state; the web page hands it to its tests, so it does not come with the
// dumps' file writers.
#include "platform/host/state_json.h"

namespace zelmor {

namespace {

// A hook that is missing or gives nothing still leaves state.json valid.
std::string HookJson(std::string (*hook)()) {
  std::string json = hook != nullptr ? hook() : std::string();
  return json.empty() ? "{}" : json;
}

}  // namespace

std::string StateJson(const ProgramEnd& end, int64_t clockMicros, const Machine& machine,
                      const ProgramHooks& hooks) {
  std::string out = "{\n";
  out += "  \"end\": \"" + std::string(EndName(end.reason)) + "\",\n";
  out += "  \"exitCode\": " + (end.reason == EndReason::Halt ? std::to_string(end.exitCode) : "null") + ",\n";
  out += "  \"clockMs\": " + std::to_string(clockMicros / 1000) + ",\n";
  out += std::string("  \"mode\": \"") + (machine.mode == DisplayMode::Graphics ? "graphics" : "text") + "\",\n";
  out += "  \"cursor\": [" + std::to_string(machine.cursorCol) + ", " + std::to_string(machine.cursorRow) + "],\n";
  out += "  \"textAttr\": " + std::to_string(machine.textAttr) + ",\n";
  out += "  \"speakerHz\": " + std::to_string(machine.speakerHz) + ",\n";
  out += "  \"game\": " + HookJson(hooks.gameJson) + ",\n";
  out += "  \"timer\": " + HookJson(hooks.timerJson) + "\n";
  out += "}\n";
  return out;
}

}  // namespace zelmor

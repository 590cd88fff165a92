#include "platform/headless/dumps.h"

#include <cstdio>
#include <filesystem>

#include "platform/headless/png_writer.h"
#include "platform/headless/wav_writer.h"

namespace zelmor {

namespace {

bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// A hook that is missing or gives nothing still leaves state.json valid.
std::string HookJson(std::string (*hook)()) {
  std::string json = hook != nullptr ? hook() : std::string();
  return json.empty() ? "{}" : json;
}

}  // namespace

const char* EndName(EndReason reason) {
  switch (reason) {
    case EndReason::Halt: return "halt";
    case EndReason::KeysExhausted: return "keys-exhausted";
    case EndReason::TimeLimit: return "time-limit";
    case EndReason::WindowClosed: return "window-closed";
  }
  return "halt";
}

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

bool WriteDumps(const std::string& dir, const ProgramEnd& end, int64_t clockMicros, const Machine& machine,
                const ProgramHooks& hooks, std::string& error) {
  const auto path = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
  const std::string state = StateJson(end, clockMicros, machine, hooks);
  struct Step {
    const char* name;
    bool ok;
  };
  const Step steps[] = {
      {"state.json", WriteBytes(path("state.json"), state.data(), state.size())},
      {"framebuffer.bin", WriteBytes(path("framebuffer.bin"), machine.framebuffer, sizeof machine.framebuffer)},
      {"textbuffer.bin", WriteBytes(path("textbuffer.bin"), machine.textBuffer, sizeof machine.textBuffer)},
      {"screen.png", WriteScreenPng(path("screen.png"), machine)},
      {"speaker.wav", WriteSpeakerWav(path("speaker.wav"), machine.speakerTimeline, clockMicros)},
  };
  for (const Step& step : steps) {
    if (!step.ok) {
      error = "cannot write " + path(step.name);
      return false;
    }
  }
  return true;
}

}  // namespace zelmor

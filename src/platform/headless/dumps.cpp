/*
 * Turns the finished run's machine into six files in one directory. The JSON state is built first,
 * then the raw buffers, the picture and the two speaker files are written from the same const
 * machine, and the first failure in that order is the one reported.
 */
#include "platform/headless/dumps.h"

#include <cstdio>
#include <filesystem>

#include "platform/host/state_json.h"
#include "platform/media/png_writer.h"
#include "platform/media/wav_writer.h"
#include "platform/host/utf8_path.h"

namespace zelmor {

namespace {

bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  // Closing comes first so the file is closed even after a short write; buffered bytes may only
  // fail to reach the disk here.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int64_t WavStartMicros(int64_t clockMicros, int64_t wavSeconds) {
  // With 60 seconds, a clock of 90,000,000 gives 30,000,000, and one of 60,000,000 or less gives
  // 0.
  if (wavSeconds <= 0 || clockMicros <= wavSeconds * 1'000'000) return 0;
  return clockMicros - wavSeconds * 1'000'000;
}

bool WriteDumps(const std::string& dir, const ProgramEnd& end, int64_t clockMicros, const Machine& machine,
                const ProgramHooks& hooks, int64_t wavSeconds, std::string& error) {
  const auto path = [&](const char* name) { return NameOf(PathOf(dir) / name); };
  const std::string state = StateJson(end, clockMicros, machine, hooks);
  const int64_t wavStart = WavStartMicros(clockMicros, wavSeconds);
  struct Step {
    const char* name;
    bool ok;
  };
  // Building the array runs every write in order, so one failure does not keep the later files
  // from being attempted.
  const Step steps[] = {
      {"state.json", WriteBytes(path("state.json"), state.data(), state.size())},
      {"framebuffer.bin", WriteBytes(path("framebuffer.bin"), machine.framebuffer, sizeof machine.framebuffer)},
      {"textbuffer.bin", WriteBytes(path("textbuffer.bin"), machine.textBuffer, sizeof machine.textBuffer)},
      {"screen.png", WriteScreenPng(path("screen.png"), machine)},
      {"speaker.tsv", WriteSpeakerTsv(path("speaker.tsv"), machine.speakerTimeline)},
      {"speaker.wav", WriteSpeakerWav(path("speaker.wav"), machine.speakerTimeline, clockMicros, wavStart)},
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

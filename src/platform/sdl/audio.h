// The speaker through the sound card: an SDL audio device fed by a SpeakerStream.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "platform/sdl/speaker_synth.h"

namespace zelmor {

class AudioOutput {
 public:
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput() { Close(); }

  // Opens the default device; `clockStart` is the platform clock's zero. When no device opens, says so
  // on standard error and stays silent.
  void Open(int volumePercent, std::chrono::steady_clock::time_point clockStart);
  void Close();

  // Hands the edges that are new on the machine's speaker timeline to the audio thread.
  void SpeakerChanged(const Machine& machine);

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  int64_t Now() const;

  uint32_t device_ = 0;
  std::chrono::steady_clock::time_point clockStart_;
  std::unique_ptr<SpeakerStream> stream_;
  std::size_t edgesSeen_ = 0;
};

}  // namespace zelmor

// The speaker through the sound card: an SDL audio device fed by a SpeakerStream.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/media/speaker_synth.h"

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
  bool IsOpen() const { return device_ != 0; }
  bool Tried() const { return tried_; }  // Open was called, whether a device opened or not

  // The volume (0-100) from now on, or silence while muted; the device stays open.
  void SetLevel(int volumePercent, bool mute);

  // The speaker sounds `hz` (0 = silent) from `micros` of the platform clock on. Every change is handed
  // over as it happens, so two changes in the same microsecond (a NoSound and the next tone of a sweep)
  // both reach the synth, the later one winning.
  void SpeakerChanged(int64_t micros, int hz);

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  int64_t Now() const;

  // Opened on the window's thread while the program's thread may be handing over edges: published last.
  std::atomic<uint32_t> device_ = 0;
  std::atomic<int> level_ = 100;  // the volume the synth's samples are played at, 0-100
  bool tried_ = false;
  std::chrono::steady_clock::time_point clockStart_;
  std::unique_ptr<SpeakerStream> stream_;
};

}  // namespace zelmor

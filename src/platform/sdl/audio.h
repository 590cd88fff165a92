// The speaker through the sound card: an SDL audio device fed by a SpeakerStream.
//
// The device is open only while the speaker sounds, and for a while after: an open device keeps SDL's audio
// thread waking some ninety times a second even in silence, which is most of what a waiting game costs. A
// tone after a silence opens it again on a thread of its own, so the program never waits for the sound
// card; the edges that come meanwhile are handed to the new stream, whose clock starts when the device is
// open, so a tone still starts on time as long as the opening takes less than the stream's latency.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/speaker_synth.h"

namespace zelmor {

class AudioOutput {
 public:
  // The device closes once the speaker has been silent this long.
  static constexpr int64_t kCloseAfterSilenceMicros = 5'000'000;

  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput() { Close(); }

  // Opens the default device; `clockStart` is the platform clock's zero. When no device opens, says so
  // on standard error and stays silent for the rest of the run.
  void Open(int volumePercent, std::chrono::steady_clock::time_point clockStart);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  bool Tried() const { return tried_; }  // Open was called, whether a device opened or not

  // The volume (0-100) from now on, or silence while muted; the device stays open.
  void SetLevel(int volumePercent, bool mute);

  // The speaker sounds `hz` (0 = silent) from `micros` of the platform clock on. Every change is handed
  // over as it happens, so two changes in the same microsecond (a NoSound and the next tone of a sweep)
  // both reach the synth, the later one winning. A tone while the device is closed opens it.
  void SpeakerChanged(int64_t micros, int hz);

  // Called now and then by the window's thread: closes the device once the speaker has been silent for
  // kCloseAfterSilenceMicros (and the synth has played out).
  void CloseWhenSilent(int64_t micros);

  // How long the last opening of the device took, in microseconds (-1: none yet).
  int64_t LastOpenMicros() const { return lastOpenMicros_; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  int64_t Now() const;
  // Opens the device, playing a fresh stream with the pending edges; false (and says so) when none opens.
  // The lock is let go while SDL opens it; `quietly`: the sound libraries' own complaints go nowhere.
  bool OpenDevice(std::unique_lock<std::mutex>& lock, bool quietly);
  void OpenInBackground();  // the opening thread's work
  void CloseDevice();

  std::mutex mutex_;  // everything below but the callback's fields
  // Published last, once the stream is there; read by SpeakerChanged and IsOpen.
  std::atomic<uint32_t> device_ = 0;
  std::atomic<int> level_ = 100;  // the volume the synth's samples are played at, 0-100
  std::atomic<int64_t> lastOpenMicros_ = -1;
  bool tried_ = false;
  bool ready_ = false;    // the audio subsystem is up and a device has opened once
  bool opening_ = false;  // the opening thread is at work
  std::thread opener_;
  std::vector<std::pair<int64_t, int>> pending_;  // edges that came while the device was opening
  int speakerHz_ = 0;
  int64_t lastEdgeMicros_ = 0;
  int64_t latencyMicros_ = 0;
  std::chrono::steady_clock::time_point clockStart_;
  std::unique_ptr<SpeakerStream> stream_;
};

}  // namespace zelmor

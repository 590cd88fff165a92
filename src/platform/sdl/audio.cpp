#include "platform/sdl/audio.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <optional>

#include "platform/sdl/quiet_stderr.h"

namespace zelmor {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBufferSamples = 512;  // about 12 ms

}  // namespace

int64_t AudioOutput::Now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - clockStart_)
      .count();
}

void AudioOutput::Open(int volumePercent, std::chrono::steady_clock::time_point clockStart) {
  std::unique_lock<std::mutex> lock(mutex_);
  clockStart_ = clockStart;
  tried_ = true;
  level_ = volumePercent;
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "zelmor: no sound: %s\n", SDL_GetError());
    return;
  }
  quiet.reset();
  if (!OpenDevice(lock, true)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  ready_ = true;
  lastEdgeMicros_ = Now();
}

bool AudioOutput::OpenDevice(std::unique_lock<std::mutex>& lock, bool quietly) {
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The edges that come while SDL opens the device wait in pending_.
  lock.unlock();
  const auto start = std::chrono::steady_clock::now();
  std::optional<QuietStandardError> quiet;
  if (quietly) quiet.emplace();
  // SDL converts to whatever the device really plays, so the synth always works at 44100 Hz mono.
  const uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  quiet.reset();
  lastOpenMicros_ =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  lock.lock();
  if (device == 0) {
    std::fprintf(stderr, "zelmor: no sound: %s\n", SDL_GetError());
    pending_.clear();
    return false;
  }
  // Edges must reach the synth before the device asks for their samples: two buffers and some slack.
  const int64_t bufferMicros = static_cast<int64_t>(have.samples) * 1000000 / kSampleRate;
  latencyMicros_ = 2 * bufferMicros + 10000;
  // The synth plays at full volume and the level scales its samples, so the volume can change at once.
  // Its clock starts now: an edge that came while the device was opening still lies ahead of it.
  stream_ = std::make_unique<SpeakerStream>(kSampleRate, 100, latencyMicros_, Now());
  for (const auto& [micros, hz] : pending_) stream_->AddEdge(micros, hz);
  pending_.clear();
  SDL_PauseAudioDevice(device, 0);
  device_ = device;
  return true;
}

void AudioOutput::OpenInBackground() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Standard error stays as it is: the program's thread may be writing to it meanwhile (and a device that
  // opened once rarely makes the sound libraries complain).
  if (!OpenDevice(lock, false)) ready_ = false;  // it opened before: the run goes on silent
  opening_ = false;
}

// With the lock held all along: SDL's audio thread, which the closing waits for, never takes it.
void AudioOutput::CloseDevice() {
  const uint32_t device = device_;
  if (device == 0) return;
  device_ = 0;
  SDL_CloseAudioDevice(device);
  stream_.reset();
}

void AudioOutput::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (opener_.joinable()) {
    lock.unlock();
    opener_.join();
    lock.lock();
  }
  CloseDevice();
  if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ready_ = false;
  pending_.clear();
}

void AudioOutput::SpeakerChanged(int64_t micros, int hz) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ready_) return;
  speakerHz_ = hz;
  lastEdgeMicros_ = micros;
  if (const uint32_t device = device_; device != 0) {
    SDL_LockAudioDevice(device);
    stream_->AddEdge(micros, hz);
    SDL_UnlockAudioDevice(device);
    return;
  }
  if (opening_) {
    pending_.emplace_back(micros, hz);
    return;
  }
  if (hz == 0) return;  // silence while closed: nothing to play
  pending_.emplace_back(micros, hz);
  opening_ = true;
  // The thread of an earlier opening has finished its work (opening_ was false): only its end is left.
  if (opener_.joinable()) opener_.join();
  opener_ = std::thread(&AudioOutput::OpenInBackground, this);
}

void AudioOutput::CloseWhenSilent(int64_t micros) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (device_ == 0 || opening_ || speakerHz_ != 0) return;
  if (micros - lastEdgeMicros_ < kCloseAfterSilenceMicros + latencyMicros_) return;
  CloseDevice();
}

void AudioOutput::SetLevel(int volumePercent, bool mute) { level_ = mute ? 0 : volumePercent; }

void AudioOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  output->stream_->Fill(output->Now(), samples, length / 2);
  const int level = output->level_;
  if (level == 100) return;
  for (int i = 0; i < length / 2; ++i) samples[i] = static_cast<int16_t>(samples[i] * level / 100);
}

}  // namespace zelmor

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
  clockStart_ = clockStart;
  tried_ = true;
  level_ = volumePercent;
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "zelmor: no sound: %s\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device really plays, so the synth always works at 44100 Hz mono.
  const uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  quiet.reset();
  if (device == 0) {
    std::fprintf(stderr, "zelmor: no sound: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Edges must reach the synth before the device asks for their samples: two buffers and some slack.
  const int64_t bufferMicros = static_cast<int64_t>(have.samples) * 1000000 / kSampleRate;
  const int64_t latency = 2 * bufferMicros + 10000;
  // The synth plays at full volume and the level scales its samples, so the volume can change at once.
  stream_ = std::make_unique<SpeakerStream>(kSampleRate, 100, latency, Now());
  SDL_PauseAudioDevice(device, 0);
  device_ = device;
}

void AudioOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  stream_.reset();
}

void AudioOutput::SpeakerChanged(int64_t micros, int hz) {
  const uint32_t device = device_;
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  stream_->AddEdge(micros, hz);
  SDL_UnlockAudioDevice(device);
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

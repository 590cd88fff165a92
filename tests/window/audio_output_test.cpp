// The sound card is open only while the speaker sounds: it closes after a long silence, and a tone after
// the silence opens it again and still starts when it would have with the device open all along.
#include "platform/sdl/audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_host.h"

namespace zelmor {
namespace {

constexpr int kRate = 44100;

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Waits (for at most ten seconds, a busy machine being slow) until `done` holds.
template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(AudioOutput, ClosesAfterASilenceAndATonePlaysOnTimeAfterIt) {
#ifdef _WIN32
  // Under wine the disk driver's file is not seen to grow while the device plays; the sound device's
  // opening and closing is the same code on both systems.
  GTEST_SKIP() << "the disk sound driver's file cannot be followed while it is written under wine";
#endif
  const std::string file = ::testing::TempDir() + "zelmor-audio-output.raw";
  std::remove(file.c_str());
  test_host::SetEnv("SDL_AUDIODRIVER", "disk");
  test_host::SetEnv("SDL_DISKAUDIOFILE", file.c_str());
  const auto start = std::chrono::steady_clock::now();
  const auto now = [start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  };
  {
    AudioOutput audio;
    audio.Open(100, start);
    ASSERT_TRUE(audio.IsOpen()) << SDL_GetError();
    EXPECT_GE(audio.LastOpenMicros(), 0);

    // Silent since it opened: open until the silence has lasted long enough.
    audio.CloseWhenSilent(now() + 1'000'000);
    EXPECT_TRUE(audio.IsOpen());
    audio.CloseWhenSilent(now() + AudioOutput::kCloseAfterSilenceMicros + 1'000'000);
    EXPECT_FALSE(audio.IsOpen());
    audio.SpeakerChanged(now(), 0);
    EXPECT_FALSE(audio.IsOpen()) << "silence opens nothing";

    // A tone of 200 ms opens the device again; the file starts anew with it.
    const int64_t toneAt = now();
    audio.SpeakerChanged(toneAt, 440);
    audio.SpeakerChanged(toneAt + 200'000, 0);
    ASSERT_TRUE(WaitFor([&] { return audio.IsOpen(); }));
    const int64_t openMicros = audio.LastOpenMicros();
    ASSERT_TRUE(WaitFor([&] { return ReadSamples(file).size() > static_cast<size_t>(kRate * 6 / 10); }));
    const std::vector<int16_t> samples = ReadSamples(file);
    int first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (samples[i] == 0) continue;
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
    // The file's first sample sounds when the device is open; the tone begins the stream's latency after
    // it was asked for, that is less the opening's time into the file -- not at once, cut short.
    ASSERT_GT(first, 0) << "the opening took " << openMicros << " us: longer than the stream's latency";
    EXPECT_NEAR(last - first, kRate / 5, kRate / 1000) << "the whole tone";
    EXPECT_LT(first, kRate / 10);
    std::printf("the device opened in %lld us; the tone starts %.1f ms into the new stream\n",
                static_cast<long long>(openMicros), first * 1000.0 / kRate);
  }
  std::remove(file.c_str());
  test_host::UnsetEnv("SDL_AUDIODRIVER");
  test_host::UnsetEnv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace zelmor

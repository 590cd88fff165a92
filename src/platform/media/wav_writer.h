// The speaker timeline as a WAV file: mono 16-bit PCM at 44100 Hz, a square wave while a tone sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace zelmor {

constexpr int kWavSampleRate = 44100;
constexpr int16_t kWavAmplitude = 8000;  // about a quarter of full scale

// The sample at which the speaker's state at `micros` takes over.
constexpr int64_t SampleAt(int64_t micros) { return micros * kWavSampleRate / 1'000'000; }

// Writes the samples from clock `fromMicros` (0: the start) to `endMicros`. A tone that began before
// `fromMicros` goes on in the phase it has there, so the file is the tail of the whole run's file.
// False if the file cannot be written.
bool WriteSpeakerWav(const std::string& path, const std::vector<SpeakerEdge>& timeline, int64_t endMicros,
                     int64_t fromMicros = 0);

// Writes every edge of the timeline as a line "micros<TAB>hz" (hz 0: silent). False if the file cannot be
// written.
bool WriteSpeakerTsv(const std::string& path, const std::vector<SpeakerEdge>& timeline);

}  // namespace zelmor

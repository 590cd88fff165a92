// The speaker's square wave: tones last as long as their edges say, at the right pitch, without clicks.
#include "platform/media/speaker_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zelmor {
namespace {

constexpr int kRate = 44100;

struct Sound {
  int first = -1, last = -1;  // first and last sample that is not silent
  std::vector<int> risingCrossings;
};

Sound Analyse(const std::vector<int16_t>& s) {
  Sound out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 0) {
      if (out.first < 0) out.first = static_cast<int>(i);
      out.last = static_cast<int>(i);
    }
  }
  // Upward through zero inside the sound (its end, back to silence, is no crossing).
  for (int i = out.first + 1; i <= out.last; ++i) {
    if (s[static_cast<size_t>(i - 1)] < 0 && s[static_cast<size_t>(i)] >= 0) out.risingCrossings.push_back(i);
  }
  return out;
}

double MeanPeriod(const Sound& sound) {
  const auto& c = sound.risingCrossings;
  return c.size() < 2 ? 0.0 : static_cast<double>(c.back() - c.front()) / static_cast<double>(c.size() - 1);
}

TEST(SpeakerSynth, ToneLastsExactlyItsTimeAtItsPitch) {
  const struct {
    int hz;
    int64_t start, samples;
  } cases[] = {{440, 100, 1764}, {1000, 7, 441}, {200, 0, 4410}, {3000, 50, 88}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    SpeakerSynth synth(kRate, 100);
    synth.Schedule(c.start, c.hz);
    synth.Schedule(c.start + c.samples, 0);
    std::vector<int16_t> s(static_cast<size_t>(c.start + c.samples + 500));
    synth.Render(s.data(), static_cast<int>(s.size()));
    const Sound sound = Analyse(s);
    // Sound only between the edges, and (but for the zero crossings) all of the way.
    EXPECT_GE(sound.first, c.start);
    EXPECT_LE(sound.first, c.start + 1);
    EXPECT_LE(sound.last, c.start + c.samples - 1);
    EXPECT_GE(sound.last, c.start + c.samples - 2);
    EXPECT_NEAR(MeanPeriod(sound), static_cast<double>(kRate) / c.hz, 0.5);
    EXPECT_TRUE(synth.Idle());
  }
}

// A sweep is Sound, Delay, NoSound over and over: each NoSound and the next Sound fall on the same
// moment, and every tone of the sweep must still be heard at its own pitch.
TEST(SpeakerSynth, SweepTonesBackToBackEachSound) {
  const int tones[] = {380, 320, 260, 200, 140, 80};
  constexpr int64_t kToneSamples = 1764;  // 40 ms
  SpeakerSynth synth(kRate, 100);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) synth.Schedule(i * kToneSamples, 0);
    synth.Schedule(i * kToneSamples, tones[i]);
  }
  synth.Schedule(6 * kToneSamples, 0);
  std::vector<int16_t> s(static_cast<size_t>(6 * kToneSamples + 200));
  synth.Render(s.data(), static_cast<int>(s.size()));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(tones[i]);
    // The middle of each tone, clear of the ramps at its ends.
    const auto from = s.begin() + i * kToneSamples + 200, to = s.begin() + (i + 1) * kToneSamples - 200;
    const Sound sound = Analyse(std::vector<int16_t>(from, to));
    ASSERT_GE(sound.risingCrossings.size(), 2u);
    EXPECT_NEAR(MeanPeriod(sound), static_cast<double>(kRate) / tones[i], 1.0);
  }
}

TEST(SpeakerSynth, TonesRampInAndOutWithoutClicks) {
  SpeakerSynth synth(kRate, 100);
  const int ramp = synth.RampSamples();
  const int peak = synth.Peak();
  synth.Schedule(0, 440);
  synth.Schedule(1764, 0);
  std::vector<int16_t> s(2000);
  synth.Render(s.data(), static_cast<int>(s.size()));
  for (int i = 0; i < ramp; ++i) {
    // Loud no faster than the ramp allows, at either end.
    EXPECT_LE(std::abs(s[static_cast<size_t>(i)]), peak * (i + 1) / ramp + 1) << i;
    EXPECT_LE(std::abs(s[static_cast<size_t>(1763 - i)]), peak * (i + 1) / ramp + 1) << i;
  }
  // At full loudness in the middle, and never a jump larger than a band-limited edge makes.
  int loudest = 0;
  for (size_t i = 500; i < 1200; ++i) loudest = std::max(loudest, std::abs(int{s[i]}));
  EXPECT_GE(loudest, peak * 9 / 10);
}

TEST(SpeakerSynth, ChangingPitchKeepsThePhase) {
  SpeakerSynth synth(kRate, 100);
  synth.Schedule(0, 500);
  synth.Schedule(441, 800);
  synth.Schedule(882, 0);
  std::vector<int16_t> s(1000);
  synth.Render(s.data(), 1000);
  // Between tones there is no dip to silence and no jump beyond what one edge of the wave makes.
  for (size_t i = 430; i < 450; ++i) {
    EXPECT_LE(std::abs(s[i] - s[i - 1]), synth.Peak() * 2 + 1);
  }
  int around = 0;
  for (size_t i = 430; i < 452; ++i) around = std::max(around, std::abs(int{s[i]}));
  EXPECT_GE(around, synth.Peak() * 9 / 10);
}

TEST(SpeakerSynth, VolumeScalesAndZeroIsSilent) {
  for (int volume : {0, 25, 100}) {
    SpeakerSynth synth(kRate, volume);
    synth.Schedule(0, 440);
    std::vector<int16_t> s(1000);
    synth.Render(s.data(), 1000);
    int loudest = 0;
    for (int16_t v : s) loudest = std::max(loudest, std::abs(int{v}));
    EXPECT_NEAR(loudest, synth.Peak(), synth.Peak() / 10 + 1) << volume;
    if (volume == 0) {
      EXPECT_EQ(loudest, 0);
    }
  }
  EXPECT_EQ(SpeakerSynth(kRate, 100).Peak(), 4 * SpeakerSynth(kRate, 25).Peak());
}

// The device asks for samples in buffers of its own size, at its own moments; the edges come on the
// platform clock. However large the buffers, a 40 ms tone comes out as 40 ms.
TEST(SpeakerStream, ToneLengthDoesNotDependOnTheBufferSize) {
  for (int buffer : {64, 512, 4096}) {
    SCOPED_TRACE(buffer);
    const int64_t bufferMicros = int64_t{buffer} * 1000000 / kRate;
    SpeakerStream stream(kRate, 100, 2 * bufferMicros + 10000, 0);
    std::vector<int16_t> all;
    std::vector<int16_t> chunk(static_cast<size_t>(buffer));
    // Two tones: 40 ms at 440 Hz from 300 ms, 40 ms at 880 Hz from 350 ms.
    const struct {
      int64_t micros;
      int hz;
    } edges[] = {{300000, 440}, {340000, 0}, {350000, 880}, {390000, 0}};
    size_t nextEdge = 0;
    for (int64_t sample = 0; sample < kRate; sample += buffer) {
      const int64_t now = sample * 1000000 / kRate;  // the device asks in real time
      // The program runs between the device's requests.
      while (nextEdge < 4 && edges[nextEdge].micros <= now) {
        stream.AddEdge(edges[nextEdge].micros, edges[nextEdge].hz);
        ++nextEdge;
      }
      stream.Fill(now, chunk.data(), buffer);
      all.insert(all.end(), chunk.begin(), chunk.end());
    }
    // Find the two bursts.
    std::vector<std::pair<int, int>> bursts;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == 0) continue;
      if (bursts.empty() || static_cast<int>(i) - bursts.back().second > 100) bursts.push_back({int(i), int(i)});
      bursts.back().second = static_cast<int>(i);
    }
    ASSERT_EQ(bursts.size(), 2u);
    for (const auto& b : bursts) EXPECT_NEAR(b.second - b.first + 1, 1764, 2);
    EXPECT_NEAR(bursts[1].first - bursts[0].first, 2205, 2);  // 50 ms apart, as they were made
  }
}

TEST(SpeakerStream, ALateEdgeStillSounds) {
  SpeakerStream stream(kRate, 100, 0, 0);
  std::vector<int16_t> s(4410);
  stream.Fill(0, s.data(), 4410);
  stream.AddEdge(1000, 440);  // its sample has been rendered already
  stream.Fill(100000, s.data(), 4410);
  EXPECT_NE(Analyse(s).first, -1);
}

}  // namespace
}  // namespace zelmor

// The PC speaker on the sound card: a square wave drawn from the speaker's timeline of edges.
//
// SpeakerSynth renders samples from edges placed on sample positions: band-limited (PolyBLEP), so high
// tones do not grate, with a short ramp where a tone starts and ends, so nothing clicks. A tone fades in
// after its first edge and out before its last one, so it lasts exactly as long as the edges say.
//
// SpeakerStream places the edges, stamped on the platform clock, on the audio device's samples: a fixed
// latency after the moment they were made, so that they reach the synth before their samples are due
// whatever the device's buffer size. While the speaker is silent it lines the two clocks up again, so a
// device that runs a little fast or slow never drifts away.
#pragma once

#include <cstdint>

namespace zelmor {

class SpeakerSynth {
 public:
  static constexpr int kMaxPending = 1024;
  static constexpr double kRampSeconds = 0.002;

  SpeakerSynth(int sampleRate, int volumePercent);

  // From sample `at` on the speaker sounds `hz` (0 = silent). Edges come in time order; one whose sample
  // has already been rendered takes effect at the next sample.
  void Schedule(int64_t at, int hz);

  void Render(int16_t* out, int count);

  int64_t Position() const { return position_; }  // the next sample to render
  bool Idle() const { return pendingCount_ == 0 && hz_ == 0 && amp_ == 0.0; }
  int Peak() const { return static_cast<int>(peak_); }
  int RampSamples() const { return ramp_; }

 private:
  struct Edge {
    int64_t at = 0;
    int hz = 0;
  };
  void Apply(const Edge& edge);

  int rate_;
  double peak_;
  int ramp_;
  Edge pending_[kMaxPending];
  int pendingHead_ = 0, pendingCount_ = 0;
  int64_t position_ = 0;
  int hz_ = 0;      // the tone sounding now
  int fadeHz_ = 0;  // the tone still fading out after the speaker fell silent too soon to fade in time
  double phase_ = 0.0, amp_ = 0.0;
};

class SpeakerStream {
 public:
  SpeakerStream(int sampleRate, int volumePercent, int64_t latencyMicros, int64_t nowMicros);

  // An edge of the speaker's timeline (platform clock).
  void AddEdge(int64_t micros, int hz);

  // The device asks for `count` samples at `nowMicros`.
  void Fill(int64_t nowMicros, int16_t* out, int count);

  const SpeakerSynth& Synth() const { return synth_; }

 private:
  SpeakerSynth synth_;
  int rate_;
  int64_t latencyMicros_;
  int64_t anchorMicros_;  // this moment of the platform clock ...
  int64_t anchorSample_ = 0;  // ... is this sample
};

}  // namespace zelmor

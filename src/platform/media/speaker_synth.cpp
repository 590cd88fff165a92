#include "platform/media/speaker_synth.h"

#include <algorithm>
#include <cmath>

namespace zelmor {

namespace {

// The loudest sample at volume 100: a square wave at full scale is far louder than anything else on a
// desktop, so the speaker sits at half of it.
constexpr double kFullVolumePeak = 16000.0;

// The PolyBLEP correction of a step from -1 to +1 at phase 0, for a phase step of dt per sample.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate, int volumePercent)
    : rate_(sampleRate),
      peak_(kFullVolumePeak * std::clamp(volumePercent, 0, 100) / 100.0),
      ramp_(std::max(1, static_cast<int>(sampleRate * kRampSeconds))) {}

void SpeakerSynth::Schedule(int64_t at, int hz) {
  if (pendingCount_ == kMaxPending) {
    // Nobody has asked for samples for a long time: what is queued is stale; keep only the newest state.
    pendingCount_ = 0;
    at = position_;
  }
  pending_[(pendingHead_ + pendingCount_) % kMaxPending] = {std::max(at, position_), hz};
  ++pendingCount_;
}

void SpeakerSynth::Apply(const Edge& edge) {
  if (edge.hz > 0) {
    if (amp_ == 0.0) phase_ = 0.0;  // a tone out of silence starts on its rising edge
    hz_ = edge.hz;
  } else {
    if (hz_ != 0) fadeHz_ = hz_;
    hz_ = 0;
  }
}

void SpeakerSynth::Render(int16_t* out, int count) {
  if (Idle()) {  // silence with nothing to come: what the loop below would give, at once
    std::fill(out, out + count, int16_t{0});
    position_ += count;
    return;
  }
  const double step = 1.0 / ramp_;
  for (int i = 0; i < count; ++i, ++position_) {
    while (pendingCount_ > 0 && pending_[pendingHead_].at <= position_) {
      Apply(pending_[pendingHead_]);
      pendingHead_ = (pendingHead_ + 1) % kMaxPending;
      --pendingCount_;
    }
    if (hz_ != 0) {
      amp_ = std::min(1.0, amp_ + step);
      const Edge& next = pending_[pendingHead_];
      if (pendingCount_ > 0 && next.hz == 0 && next.at - position_ < ramp_) {
        amp_ = std::min(amp_, static_cast<double>(next.at - position_) * step);
      }
    } else {
      amp_ = std::max(0.0, amp_ - step);
      if (amp_ == 0.0) fadeHz_ = 0;
    }
    const int hz = hz_ != 0 ? hz_ : fadeHz_;
    double value = 0.0;
    const double dt = static_cast<double>(hz) / rate_;
    if (amp_ > 0.0 && dt > 0.0 && dt < 0.5) {  // a tone above half the sample rate is inaudible anyway
      value = phase_ < 0.5 ? 1.0 : -1.0;
      value += Blep(phase_, dt);
      value -= Blep(std::fmod(phase_ + 0.5, 1.0), dt);
      value *= amp_ * peak_;
    }
    if (hz != 0) {
      phase_ += dt;
      phase_ -= std::floor(phase_);
    }
    out[i] = static_cast<int16_t>(std::lrint(std::clamp(value, -32767.0, 32767.0)));
  }
}

SpeakerStream::SpeakerStream(int sampleRate, int volumePercent, int64_t latencyMicros, int64_t nowMicros)
    : synth_(sampleRate, volumePercent), rate_(sampleRate), latencyMicros_(latencyMicros), anchorMicros_(nowMicros) {}

void SpeakerStream::AddEdge(int64_t micros, int hz) {
  const int64_t offset = micros + latencyMicros_ - anchorMicros_;
  // Floor division, so an edge made just before the anchor stays in order.
  int64_t samples = offset * rate_ / 1000000;
  if (offset * rate_ % 1000000 < 0) --samples;
  synth_.Schedule(anchorSample_ + samples, hz);
}

void SpeakerStream::Fill(int64_t nowMicros, int16_t* out, int count) {
  if (synth_.Idle()) {
    // Silence: the samples asked for now are the ones that sound now.
    anchorMicros_ = nowMicros;
    anchorSample_ = synth_.Position();
  }
  synth_.Render(out, count);
}

}  // namespace zelmor

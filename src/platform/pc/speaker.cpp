// The PC speaker as a timeline of edges: the audio output (window) and the WAV writer (headless) render
// the square wave from it, so a tone lasts exactly as long on the clock as the game held it.
#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"

namespace zelmor {

namespace {

// The speaker's timer cannot divide its clock down below about 18.2 Hz, so such a tone is no tone at all.
constexpr int kLowestTone = 19;
// Room for a long session's tones, taken once so that play rarely allocates.
constexpr std::size_t kTimelineReserve = 16384;

void SetSpeaker(int hz) {
  Machine& m = TheMachine();
  if (m.speakerHz == hz) return;
  m.speakerHz = hz;
  std::vector<SpeakerEdge>& timeline = m.speakerTimeline;
  if (timeline.capacity() < kTimelineReserve) timeline.reserve(kTimelineReserve);
  const int64_t now = ClockMicros();
  if (!timeline.empty() && timeline.back().micros == now) {
    // A tone started and stopped at the same moment never sounded: the later edge replaces it, and
    // goes too when it only repeats the edge before.
    timeline.pop_back();
    const int before = timeline.empty() ? 0 : timeline.back().hz;
    if (before != hz) timeline.push_back({now, hz});
  } else {
    timeline.push_back({now, hz});
  }
  TheBackend().SpeakerChanged();
}

}  // namespace

void Sound(uint16_t hz) {
  if (hz < kLowestTone) return;
  SetSpeaker(hz);
}

void NoSound() { SetSpeaker(0); }

}  // namespace zelmor

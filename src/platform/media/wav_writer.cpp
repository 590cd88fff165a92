#include "platform/media/wav_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zelmor {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Samples go out in blocks, so a long run never holds its whole sound in memory.
class SampleSink {
 public:
  explicit SampleSink(std::FILE* file) : file_(file) {}
  void Put(int16_t sample) {
    const uint16_t bits = static_cast<uint16_t>(sample);
    block_[used_++] = static_cast<unsigned char>(bits & 0xFF);
    block_[used_++] = static_cast<unsigned char>(bits >> 8);
    if (used_ == sizeof block_) Flush();
  }
  bool Flush() {
    if (used_ > 0 && std::fwrite(block_, 1, used_, file_) != used_) ok_ = false;
    used_ = 0;
    return ok_;
  }

 private:
  std::FILE* file_;
  unsigned char block_[1 << 16] = {};
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace

bool WriteSpeakerWav(const std::string& path, const std::vector<SpeakerEdge>& timeline, int64_t endMicros,
                     int64_t fromMicros) {
  // A RIFF file holds at most 4 GiB: a longer stretch keeps its first 13 hours or so of sound.
  constexpr int64_t kMaxSamples = (0xFFFFFFFFll - 36) / 2;
  const int64_t first = SampleAt(std::clamp<int64_t>(fromMicros, 0, std::max<int64_t>(endMicros, 0)));
  const int64_t last = std::min(SampleAt(std::max<int64_t>(endMicros, 0)), first + kMaxSamples);
  const uint32_t dataBytes = static_cast<uint32_t>((last - first) * 2);

  std::vector<unsigned char> header;
  const auto tag = [&](const char* t) { header.insert(header.end(), t, t + 4); };
  tag("RIFF");
  PutLe(header, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);  // PCM
  PutLe(header, 1, 2);  // mono
  PutLe(header, kWavSampleRate, 4);
  PutLe(header, kWavSampleRate * 2, 4);  // bytes per second
  PutLe(header, 2, 2);                   // bytes per sample frame
  PutLe(header, 16, 2);                  // bits per sample
  tag("data");
  PutLe(header, dataBytes, 4);

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return false;

  auto sink = std::make_unique<SampleSink>(file.get());
  // Each edge holds from its own sample to the next edge's; a tone's square wave starts each time in
  // the same phase, so the same run always sounds the same. Edges before the first sample only set the
  // tone and its phase.
  int64_t sample = first;
  for (std::size_t i = 0; i <= timeline.size() && sample < last; ++i) {
    const int64_t until = i < timeline.size() ? std::min(SampleAt(timeline[i].micros), last) : last;
    const int hz = i == 0 ? 0 : timeline[i - 1].hz;
    const int64_t start = i == 0 ? 0 : SampleAt(timeline[i - 1].micros);
    for (; sample < until; ++sample) {
      if (hz <= 0) {
        sink->Put(0);
      } else {
        const int64_t halfPeriods = (sample - start) * 2 * hz / kWavSampleRate;
        sink->Put(halfPeriods % 2 == 0 ? kWavAmplitude : static_cast<int16_t>(-kWavAmplitude));
      }
    }
  }
  if (!sink->Flush()) return false;
  return std::fclose(file.release()) == 0;
}

bool WriteSpeakerTsv(const std::string& path, const std::vector<SpeakerEdge>& timeline) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  for (const SpeakerEdge& edge : timeline) {
    if (std::fprintf(file.get(), "%lld\t%d\n", static_cast<long long>(edge.micros), edge.hz) < 0) return false;
  }
  return std::fclose(file.release()) == 0;
}

}  // namespace zelmor

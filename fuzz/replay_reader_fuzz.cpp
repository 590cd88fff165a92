// The recording's reader on any bytes: it reads a recording or names the line of its mistake, and what it
// reads writes back as a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<zelmor::Replay> replay = zelmor::ParseReplay(text, error);
  if (!replay) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every mistake is placed
    return 0;
  }
  const std::string written = zelmor::ReplayText(*replay);
  const std::optional<zelmor::Replay> again = zelmor::ParseReplay(written, error);
  if (!again || zelmor::ReplayText(*again) != written) std::abort();
  return 0;
}

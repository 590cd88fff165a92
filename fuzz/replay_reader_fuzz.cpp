// The recording's reader on any bytes: it reads a recording or names the line of its mistake, and what it
// reads writes back as a file that reads the same. The same bytes as a link, and in a link: a link's
// reader takes any text without harm, and a link carries any text back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/replay_file.h"
#include "platform/host/replay_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)zelmor::RecordingFromLink(text, error);
  const std::optional<std::string> carried = zelmor::RecordingFromLink(zelmor::ReplayLink(text), error);
  if (!carried || *carried != text) std::abort();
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

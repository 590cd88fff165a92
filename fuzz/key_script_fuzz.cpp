// The key script's parser on any bytes: a script, or a message that names the line and column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<zelmor::KeyScript> script = zelmor::ParseKeyScript(text, error);
  if (!script) {
    if (error.rfind("line ", 0) != 0 || error.find(", column ") == std::string::npos) std::abort();
    return 0;
  }
  for (const zelmor::KeyArrival& arrival : script->arrivals) {
    if (script->KeysOf(arrival).empty() || arrival.waitMicros < 0) std::abort();
  }
  return 0;
}

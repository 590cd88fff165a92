// File names as the program has them, UTF-8 (the command line, the recordings), and as the C++ library's
// paths take them. A path made from a plain string reads its bytes in the host's narrow encoding, which on
// Windows is not UTF-8 for the library: these two keep every letter of a name on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelmor {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string NameOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace zelmor

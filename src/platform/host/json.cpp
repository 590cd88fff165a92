#include "platform/host/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/pc/cp437.h"

namespace zelmor {

void AppendJsonString(std::string& out, std::string_view cp437Text) {
  out += '"';
  for (char ch : cp437Text) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(ch));
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // The code page shows every control code as a symbol, so this only guards the JSON itself.
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      AppendUtf8(out, c);
    }
  }
  out += '"';
}

std::string JsonString(std::string_view cp437Text) {
  std::string out;
  AppendJsonString(out, cp437Text);
  return out;
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
#ifdef __EMSCRIPTEN__
  // The web build's C++ library lacks the shortest to_chars of a double: the fewest digits that read
  // back as the same value give the same number.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  out += buffer;
#else
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
#endif
}

std::string JsonNumber(double value) {
  std::string out;
  AppendJsonNumber(out, value);
  return out;
}

}  // namespace zelmor

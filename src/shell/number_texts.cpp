/*
 * Turns numbers into fixed-size texts: snprintf formats into a stack buffer, and the length it
 * returns bounds the view that is copied into the ShortString.
 */
#include "shell/number_texts.h"

#include <cmath>
#include <cstdio>

namespace zelmor {

Real Round(Real value) { return std::round(value); }

ShortString<32> RealText(Real value) {
  // + 0.0 turns a rounded -0 into 0, which shows without a sign.
  const Real whole = Round(value) + 0.0;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%2.0f", whole);
  // A negative length, snprintf's sign of failure, gives an empty text.
  return ShortString<32>(std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0));
}

ShortString<8> IntText(int value) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d", value);
  return ShortString<8>(std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0));
}

}  // namespace zelmor

// Length-limited texts as the game keeps them: each text field holds at most N characters of code page
// 437, and a longer value is cut to its first N characters when it is assigned. Fixed storage, so no text
// of the game ever allocates.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelmor {

template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a text holds 1 to 255 characters");
  static constexpr int kCapacity = N;

  uint8_t length = 0;
  char chars[N] = {};

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { Assign(text); }
  constexpr ShortString(const char* text) { Assign(std::string_view(text)); }

  constexpr ShortString& operator=(std::string_view text) { Assign(text); return *this; }
  constexpr ShortString& operator=(const char* text) { Assign(std::string_view(text)); return *this; }

  constexpr void Assign(std::string_view text) {
    const std::size_t kept = text.size() < static_cast<std::size_t>(N) ? text.size() : static_cast<std::size_t>(N);
    for (std::size_t i = 0; i < kept; ++i) chars[i] = text[i];
    length = static_cast<uint8_t>(kept);
  }

  constexpr std::string_view view() const { return {chars, length}; }
  constexpr operator std::string_view() const { return view(); }
  constexpr int size() const { return length; }
  constexpr bool empty() const { return length == 0; }

  // 0-based, like std::string_view (the first character is [0]).
  constexpr char& operator[](int i) { return chars[i]; }
  constexpr char operator[](int i) const { return chars[i]; }

  friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
};

}  // namespace zelmor

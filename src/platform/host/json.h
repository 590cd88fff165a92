// Small pieces for writing JSON by hand (the headless dumps): strings from the game's CP437 texts, and
// numbers that read back as the same value.
#pragma once

#include <string>
#include <string_view>

namespace zelmor {

// Appends `text` (bytes in code page 437) as a quoted JSON string of the Unicode characters it shows.
void AppendJsonString(std::string& out, std::string_view cp437Text);
std::string JsonString(std::string_view cp437Text);

// Appends a number in its shortest exact form (a whole value without a decimal point); null when it is
// not finite, which JSON cannot hold.
void AppendJsonNumber(std::string& out, double value);
std::string JsonNumber(double value);

}  // namespace zelmor

// Code page 437, the PC's character set, turned into Unicode for terminals, JSON dumps and font tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelmor {

char32_t Cp437ToUnicode(uint8_t code);
void AppendUtf8(std::string& out, char32_t c);
std::string Cp437ToUtf8(std::string_view text);

}  // namespace zelmor

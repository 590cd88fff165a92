// The sign-in form: the player's name, the speed and the sound answer, read at fixed places of the form.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelmor {

// Asks for the name unless LastKey is "R" (then the name stays), then for speed and sound until each is
// accepted; leaves the form on the text screen.
void SignInDialog();

// The speed answer as a number: its first two characters, after leading blanks, with an optional sign,
// in decimal or as "$" and hexadecimal digits ("7", " 7", "+5", "$F"). False, and 0, for anything else,
// a negative number included.
bool ConvertSpeed(std::string_view answer, int16_t& speed);

}  // namespace zelmor

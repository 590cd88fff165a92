// The texts of the numbers the game shows: a Real rounded to a whole number in a field of width 2 (a
// single digit gets a leading blank), and a whole number in decimal without leading blanks. The caller
// cuts them to its own text's limit on assignment (score 5, percentage 2, lives and level 2).
#pragma once

#include "shell/game_state.h"
#include "shell/short_string.h"

namespace zelmor {

// Halves away from zero, as the game rounds its scores and percentages.
Real Round(Real value);

ShortString<32> RealText(Real value);  // " 7", "65", "1234", "-3"
ShortString<8> IntText(int value);     // "7", "-1", "12"

}  // namespace zelmor

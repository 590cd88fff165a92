// The high-score table: the seven best results, their file "zelmrec.dta" and the high-score screen.
#pragma once

#include <string_view>

#include "shell/game_state.h"

namespace zelmor {

void LoadHighScores();  // the table from its file; the file is created when missing
void ShowHighScores();  // the table over its text screen; returns after one key

}  // namespace zelmor

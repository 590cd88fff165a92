// The text screens: the reveal that makes a picture rise from the bottom edge with a climbing tone, and
// the title, rules and farewell screens built on it.
#pragma once

#include "shell/screens/text_screen_image.h"

namespace zelmor {

// Puts the picture's 4000 cell bytes on the text screen, one row more per step. Afterwards the cursor is
// at column 1 of row 25, the speaker is off and the text colours are those set before.
void RevealScreen(const TextScreenImage& image);

void ShowTitleScreen();     // the title and its version line; reads no key
void ShowRulesScreen();     // the rules; returns after one key code, stored in LastKey
void ShowFarewellScreen();  // text mode, the farewell picture, then the end once a key waits

}  // namespace zelmor

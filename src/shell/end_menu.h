// The end-of-game menu: quit with the best score recorded, play again, look at the table, or sign in anew.
#pragma once

namespace zelmor {

void EndOfGameMenu();  // returns only when play goes on, with a fresh playfield and status bar

}  // namespace zelmor

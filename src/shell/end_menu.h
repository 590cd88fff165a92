// The end-of-game menu: quit with the best score recorded, play again, look at the table, or sign in anew.
#pragma once

namespace zelmor {

void EndOfGameMenu();  // returns only when play goes on, with a fresh playfield and status bar

// Whether a game is over and its end is on the screen: the end-of-game menu, or the farewell that may
// follow it (or the last level). The page offers the game's link then; the game itself never asks.
bool GameOverShown();
void SetGameOverShown(bool shown);

}  // namespace zelmor

// The high-score table: the seven best results, their file "zelmrec.dta" and the high-score screen.
//
// The file is plain text in the current folder, fourteen lines ended by carriage return and line feed:
// for each entry, best first, its name as typed and its score in the run-time's 17-character exponent
// form (" 1.2300000000E+03"). Reading is more lenient than writing: a name is the line up to its
// carriage return, at most 255 characters (the rest of a longer line is skipped); a score is the next
// number after any characters of code 32 or less, in any decimal notation ("1230", "1.23E3"), and the rest
// of its line is skipped; a Ctrl-Z ends the file, and a file that ends early gives empty names and
// scores of 0. A score that is not a number ends the program with run-time error 106, naming the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/game_state.h"

namespace zelmor {

using HighScoreList = decltype(GameState::HighScoreTable);

constexpr std::string_view kHighScoreFileName = "zelmrec.dta";

void LoadHighScores();   // the table from its file; the file is created with the default entries when missing
void SaveHighScores();   // the whole table into its file, which holds the old or the new table at any moment
void ResetHighScores();  // every entry "NoName" with 0 (not saved)
// The lock on the file while a result is recorded: between the two, another game recording its result
// into the same file waits, so each reads the table the other saved. Where the file cannot be locked the
// result is recorded without.
void LockHighScores();
void UnlockHighScores();
// Puts the result in place of the first entry it beats, moving that entry and those below it down one
// place (the last drops out); a result that beats none leaves the table as it is.
void EnterHighScore(std::string_view name, Real score);
// The table over its text screen; returns after one key. The first code of an extended key (F1, as the
// screen says, or any other) resets the table and saves it; its second code is left for the caller.
void ShowHighScores();

// The reader of the file on its bytes alone: fills `table` from `bytes` exactly as LoadHighScores fills
// the game's table from the file, with the same errors (a score that is not a number is run-time error
// 106: RunError, which throws ProgramEnd). For the fuzzer and the tests of the file format.
void ParseHighScores(std::span<const uint8_t> bytes, HighScoreList& table);

}  // namespace zelmor

#include "scores/high_scores.h"

#include "platform/pc/console.h"
#include "platform/dos/text_files.h"
#include "shell/number_texts.h"
#include "shell/screens/text_screen_image.h"
#include "shell/text_screens.h"

namespace zelmor {

namespace {

constexpr std::string_view kDefaultName = "NoName";
constexpr int kNameLimit = 255;

// The screen: each entry on its own row, 11, 13, ... 23.
constexpr int kNameColumn = 20, kScoreColumn = 55;
constexpr int kFirstRow = 11, kRowStep = 2;
constexpr int kScoreShown = 5;  // characters of a score's text
constexpr uint8_t kExtendedKey = 0;
constexpr int kF1Scan = 0x3B;

TextFile lockedFile;  // held from LockHighScores to UnlockHighScores

void ReadEntries(TextFile& file, HighScoreList& table) {
  char name[kNameLimit];
  for (int i = 1; i <= TableSize; ++i) {
    // Read stops at the line end without passing it; the ReadLn after it moves on to the score's
    // line.
    table[i].name = std::string_view(name, Read(file, name, sizeof name));
    ReadLn(file);
    table[i].score = ReadReal(file);
    ReadLn(file);
  }
}

}  // namespace

void LoadHighScores() {
  TextFile file;
  Assign(file, kHighScoreFileName);
  // Any failure of the query, not only a missing file, means the file is made anew.
  uint16_t attributes = 0;
  GetFAttr(file, attributes);
  // The new file is written and closed before Reset opens it, so both paths fill the table through
  // the reader.
  if (DosError != 0) {
    ResetHighScores();
    SaveHighScores();
  }
  Reset(file);
  ReadEntries(file, Game.HighScoreTable);
  Close(file);
}

void ParseHighScores(std::span<const uint8_t> bytes, HighScoreList& table) {
  TextFile file;
  AssignBytes(file, kHighScoreFileName, bytes);
  Reset(file);
  ReadEntries(file, table);
  Close(file);
}

void SaveHighScores() {
  TextFile file;
  Assign(file, kHighScoreFileName);
  Rewrite(file);
  for (int i = 1; i <= TableSize; ++i) {
    WriteLn(file, Game.HighScoreTable[i].name);
    WriteLn(file, ExponentText(Game.HighScoreTable[i].score).view());
  }
  Close(file);
}

void LockHighScores() {
  Assign(lockedFile, kHighScoreFileName);
  Lock(lockedFile);
}

void UnlockHighScores() { Unlock(lockedFile); }

void ResetHighScores() {
  for (int i = 1; i <= TableSize; ++i) {
    Game.HighScoreTable[i].name = kDefaultName;
    Game.HighScoreTable[i].score = 0;
  }
}

// Relies on the table standing best first: the first entry beaten is then the right place, and the
// order still holds afterwards.
void EnterHighScore(std::string_view name, Real score) {
  HighScoreList& table = Game.HighScoreTable;
  for (int i = 1; i <= TableSize; ++i) {
    // An equal score goes below the one already there, and a 0 never displaces a default entry.
    if (score > table[i].score) {
      // Runs from the bottom up so that no entry is overwritten before it is copied: for i = 5,
      // entry 6 moves to 7, then 5 to 6.
      for (int j = TableSize; j > i; --j) table[j] = table[j - 1];
      table[i].name = name;
      table[i].score = score;
      return;
    }
  }
}

void ShowHighScores() {
  RevealScreen(HighScoreImage);
  TextBackground(Blue);
  TextColor(White);
  for (int i = 1; i <= TableSize; ++i) {
    const int row = kFirstRow + kRowStep * (i - 1);
    GotoXY(kNameColumn, row);
    Write(Game.HighScoreTable[i].name);
    GotoXY(kScoreColumn, row);
    const ShortString<kScoreShown> score(RealText(Game.HighScoreTable[i].score).view());
    Write(score);
  }
  TextColor(Yellow);
  GotoXY(27, 24);
  Write("Press F1 to Reset Scores");
  TextColor(Red + Blink);
  TextBackground(Black);
  GotoXY(32, 25);
  Write("Press Any Key");
  GotoXY(1, 1);
  while (!KeyPressed()) {
  }
  Game.LastKey = ReadKey();
  // Only F1, as the prompt says: another function or cursor key (Down, fresh from play) leaves the table.
  // Either way the key's second code stays for the caller to read.
  if (Game.LastKey == kExtendedKey && PendingScanCode() == kF1Scan) {
    ResetHighScores();
    SaveHighScores();
  }
}

}  // namespace zelmor

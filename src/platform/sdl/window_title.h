// The window's title: "ZELMOR", "ZELMOR (paused)" while the game is held, and for a few seconds a short
// note on what the player's last window key did ("ZELMOR — volume 60"), where a player started from a
// menu sees it (standard error is nowhere to be seen there). The window sets the title from Text.
#pragma once

#include <cstdint>
#include <string>

namespace zelmor {

// How long a note stays in the title.
constexpr int64_t kTitleNoteMicros = 3000000;

class WindowTitle {
 public:
  void SetPaused(bool paused) { paused_ = paused; }
  // Shows `note` from `now` on for kTitleNoteMicros; a new note takes the place of the one shown.
  void Note(std::string note, int64_t now);
  // The note goes now (the player went on with a key).
  void EndNote() { note_.clear(); }
  // The title at `now`.
  std::string Text(int64_t now) const;
  // When the note shown at `now` goes, so the title changes by itself; -1 when there is none.
  int64_t NoteEnds(int64_t now) const;

 private:
  bool paused_ = false;
  std::string note_;
  int64_t noteEnds_ = 0;
};

}  // namespace zelmor

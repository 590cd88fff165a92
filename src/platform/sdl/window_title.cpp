/*
 * Composes the title on demand; an expired note stays stored and is merely left out, judged by the
 * caller's clock.
 */
#include "platform/sdl/window_title.h"

#include <utility>

#include "platform/sdl/desktop_text.h"

namespace zelmor {

void WindowTitle::Note(std::string note, int64_t now) {
  note_ = std::move(note);
  noteEnds_ = now + kTitleNoteMicros;
}

std::string WindowTitle::Text(int64_t now) const {
  std::string title = paused_ ? "ZELMOR (paused)" : "ZELMOR";
  if (NoteEnds(now) >= 0) title.append(TitleDash()).append(note_);
  return title;
}

// The end is exclusive: a note set at 0 is gone at 3000000.
int64_t WindowTitle::NoteEnds(int64_t now) const { return !note_.empty() && now < noteEnds_ ? noteEnds_ : -1; }

}  // namespace zelmor

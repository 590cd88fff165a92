/*
 * Keeps the window open after a run-time error until the player dismisses it. ShowRunError copies
 * the ended program's screen into the window's own view, has RunErrorAdvice turn the error code
 * and file name into a sentence, and lets WriteBelow lay that under the report, with ScrollUp
 * making room when the rows run out. A loop then repaints and waits for events. The copy must come
 * before the advice, which would otherwise be overwritten.
 */
#include "platform/sdl/error_screen.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/sdl/event_wait.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window_backend.h"

namespace zelmor {

namespace {

constexpr uint8_t kAdviceAttribute = 0x0E;  // yellow on black: the window's words, not the runtime's

// True in even half periods: with half 100, time 250 gives 250 / 100 = 2 and so true, 350 gives
// false.
bool Phase(int64_t now, int64_t half) { return (now / half) % 2 == 0; }

// Source and destination overlap in all but one row, which memmove allows and memcpy does not.
// Each cell is a character byte followed by its attribute, so the freed bottom row is filled in
// steps of two.
void ScrollUp(Machine& screen) {
  constexpr int kRowBytes = kTextColumns * 2;
  std::memmove(screen.textBuffer, screen.textBuffer + kRowBytes, kTextBufferBytes - kRowBytes);
  for (int i = kTextBufferBytes - kRowBytes; i < kTextBufferBytes; i += 2) {
    screen.textBuffer[i] = ' ';
    screen.textBuffer[i + 1] = 0x07;
  }
}

}  // namespace

std::string RunErrorAdvice(int code, std::string_view fileName, const std::string& folder) {
  namespace fs = std::filesystem;
  std::string file(fileName), where = folder;
  const fs::path path(file);
  if (path.has_parent_path()) {
    file = path.filename().string();
    std::error_code ec;
    where = fs::absolute(path, ec).parent_path().string();
  }
  const std::string named = file + " in " + where;
  std::string advice;
  if (fileName.empty()) {
    advice = "Start the game again; if this comes back, keep this screen for a bug report.";
  } else {
    switch (code) {
      case 2:
      case 3: advice = named + " was not found: give the game another folder with --data-dir DIR."; break;
      case 5:
      case 150: {
        // A name that is no ordinary file is refused whatever its permissions.
        std::error_code ec;
        // A bare name is looked up in the given folder. When the lookup fails, the type matches
        // none of the kinds below and the advice falls back to making the file writable.
        const fs::file_type type = fs::status(path.has_parent_path() ? path : fs::path(folder) / path, ec).type();
        const char* what = type == fs::file_type::directory ? "a folder"
                           : type == fs::file_type::fifo    ? "a FIFO (named pipe)"
                           : type == fs::file_type::socket  ? "a socket"
                           : type == fs::file_type::block || type == fs::file_type::character ? "a device"
                                                                                              : nullptr;
        if (what != nullptr) {
          advice = named + " is " + what + ", not a file: move it away, or play with --data-dir DIR.";
        } else {
          advice = named + " cannot be written: make it writable, or play with --data-dir DIR.";
        }
        break;
      }
      case 100: advice = named + " could not be read: check that disk, or move the file away."; break;
      case 101: advice = named + " could not be written whole: free some space on that disk."; break;
      case 106:
        advice = named + " is damaged: move it away for a new table, or mend it.";
        break;
      case 4: advice = "Too many files are open: close some other programs."; break;
      default: advice = "The trouble is with " + named + "."; break;
    }
  }
  return advice + " Press a key to close.";
}

void WriteBelow(Machine& screen, std::string_view text, uint8_t attribute) {
  int row = std::clamp(screen.cursorRow, 1, kTextRows);
  // A cursor past column 1 means the row already holds output, so the text starts one row lower
  // instead of overwriting it.
  if (screen.cursorCol != 1) ++row;
  std::size_t at = 0;
  while (at < text.size()) {
    if (row > kTextRows) {
      ScrollUp(screen);
      row = kTextRows;
    }
    // The longest run of whole words that fits the row (a word longer than a row is cut).
    std::size_t length = std::min<std::size_t>(text.size() - at, kTextColumns);
    if (at + length < text.size()) {
      // The search starts one character beyond the row, so a word ending exactly in column 80
      // stays whole: a space at offset 80 gives length 80, a last one at offset 74 gives 74.
      const std::size_t space = text.rfind(' ', at + length);
      if (space != std::string_view::npos && space > at) length = space - at;
    }
    for (std::size_t i = 0; i < length; ++i) {
      // Rows count from 1: row 3 with i = 5 is cell 165, byte 330.
      const std::size_t cell = (static_cast<std::size_t>(row - 1) * kTextColumns + i) * 2;
      screen.textBuffer[cell] = static_cast<uint8_t>(text[at + i]);
      screen.textBuffer[cell + 1] = attribute;
    }
    at += length;
    while (at < text.size() && text[at] == ' ') ++at;
    ++row;
  }
  // Text ending on the bottom row scrolls once more, so the cursor still gets an empty row.
  if (row > kTextRows) {
    ScrollUp(screen);
    row = kTextRows;
  }
  screen.cursorRow = row;
  screen.cursorCol = 1;
}

void WindowBackend::ShowRunError(const ProgramEnd& end) {
  // The program has ended: its screen is the window's to show, the runtime's report on it.
  audio_.SpeakerChanged(RealMicros(), 0);
  std::memcpy(view_->framebuffer, TheMachine().framebuffer, sizeof view_->framebuffer);
  std::memcpy(view_->textBuffer, TheMachine().textBuffer, kTextBufferBytes);
  view_->mode = TheMachine().mode;
  view_->cursorCol = TheMachine().cursorCol;
  view_->cursorRow = TheMachine().cursorRow;
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  WriteBelow(*view_, RunErrorAdvice(end.runError, end.fileName, folder), kAdviceAttribute);
  const std::string title = "ZELMOR (run-time error " + std::to_string(end.runError) + ")";
  SDL_SetWindowTitle(window_, title.c_str());
  repaint_ = true;
  // Keys pressed before the report was on the screen do not count as read.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  for (;;) {
    if (StopSignal() != 0) return;  // SIGTERM or SIGINT: at once, as everywhere else
    const int64_t now = RealMicros();
    const bool visible = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    const bool blinked = Phase(now, kBlinkHalfMicros) != shownBlink_ || Phase(now, kCursorHalfMicros) != shownCursor_;
    if (visible && (blinked || repaint_)) Present(now);
    // The next cursor phase change; the wait is rounded up to whole milliseconds so as not to end
    // before it: 50001 microseconds left become 51 ms.
    const int64_t wake = (now / kCursorHalfMicros + 1) * kCursorHalfMicros;
    if (!WaitForEvents(window_, static_cast<int>(std::max<int64_t>(1, (wake - now + 999) / 1000)))) continue;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      switch (event.type) {
        case SDL_QUIT: return;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
          repaint_ = true;
          break;
        case SDL_KEYDOWN:
          // A key held down since before the report only repeats, so it does not dismiss the
          // screen; nor does Shift or Ctrl alone.
          if (event.key.repeat == 0 && !IsModifierKey(event.key.keysym.sym)) return;
          break;
        default: break;
      }
    }
  }
}

}  // namespace zelmor

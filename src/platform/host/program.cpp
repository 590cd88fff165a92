/*
 * Gives the front ends what they share: a runner that turns the game's ways of ending into one
 * ProgramEnd value, the words that name an ending in files, and the help text. The game leaves by
 * throwing, so control comes back from any call depth to the catch in RunProgram. The help is one
 * literal for both systems, passed in turn through the line filter, the placeholder replacement
 * and an optional last paragraph about the current folder. Nothing here keeps state between calls,
 * but that last paragraph depends on the folder the process is in when the text is built.
 */
#include "platform/host/program.h"

#include <filesystem>

#include "platform/host/player_folders.h"
#include "platform/host/utf8_path.h"

namespace zelmor {

// These words are part of the recording format: ReplayEndLine writes them and the reader in
// replay_file.cpp compares its end line with them. A changed word makes recordings that hold the
// old one unreadable.
const char* EndName(EndReason reason) {
  switch (reason) {
    case EndReason::Halt: return "halt";
    case EndReason::KeysExhausted: return "keys-exhausted";
    case EndReason::TimeLimit: return "time-limit";
    case EndReason::WindowClosed: return "window-closed";
    case EndReason::ReplayMismatch: return "replay-mismatch";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler that checks enumerations can point out a new reason that has no word yet.
  return "halt";
}

// Only a ProgramEnd is caught, so a std::exception or anything else passes through to the caller.
// The backend must be installed before the call, as nothing here does it.
ProgramEnd RunProgram(const ProgramHooks& hooks) {
  // Halt, Ctrl-Break, a run-time error and the backends' limits all unwind to here; anything else is a
  // fault and is left to surface.
  try {
    // With no program set nothing runs, and the result is the same as when the program returns
    // normally.
    if (hooks.program != nullptr) hooks.program();
  } catch (const ProgramEnd& end) {
    // Returned by value, because the thrown object is gone once the handler is left.
    return end;
  }
  // A program that simply returns says nothing about its end, so the default-constructed
  // ProgramEnd stands for it.
  return ProgramEnd{};
}

// A mark counts only in the first column, and at most one is taken off a line. With `windows`
// false, "posix|a\nwindows|b\nc\n" gives "a\nc\n"; with it true, "b\nc\n". The system is a
// parameter, so either form can be made on either system.
std::string PerSystemText(std::string_view text, bool windows) {
  constexpr std::string_view kPosix = "posix|", kWindows = "windows|";
  std::string kept;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line keeps its line feed, so a dropped line leaves no blank one behind. A last line
    // without a line feed is taken to the end of the text.
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    // Must come before the tests below: their `continue` would otherwise meet the same line again
    // without end. `line` stays valid, as only the view is shortened and not the characters.
    text.remove_prefix(line.size());
    if (line.starts_with(kPosix)) {
      if (windows) continue;
      line.remove_prefix(kPosix.size());
    } else if (line.starts_with(kWindows)) {
      if (!windows) continue;
      line.remove_prefix(kWindows.size());
    }
    kept += line;
  }
  return kept;
}

// `dataFile` decides only whether the closing paragraph is added; the rest of the text is the same
// for every caller on one system.
std::string UsageText(std::string_view dataFile) {
  // In a raw string the backslashes and quotes are shown to the player as typed here, and a
  // closing parenthesis directly followed by a double quote would end it. A marked line has to
  // start in the first column, or its mark would be printed.
  std::string text = R"(usage: zelmor [window options]
       zelmor --headless [headless options]
       zelmor --share FILE [--page ADDRESS]

Plays ZELMOR, the area-capture game, in a window; or headless, on a virtual clock with keys from a script.

Window options:
  --scale N          window of N x 640 by N x 480 (N x 350 with --square-pixels), N 1-8;
                     default the largest that fits the screen, to which a larger N is reduced
  --fullscreen       start in fullscreen (Alt+Enter toggles it)
  --square-pixels    show the 640x350 picture with square pixels instead of at 4:3
  --integer-scale    show each of the picture's 350 rows as a whole number of rows, the width at
                     4:3 (1050 rows at 1920x1080); the window too (N x 350 rows)
  --mute             no sound (without a sound device the game plays silent, saying so in one line)
  --volume N         sound volume, 0-100 (default 50)
  --seed N           fixed random seed (Randomize keeps it)
  --no-pause         keep the game running while the window is minimised or unfocused
                     (by default the game's clock stops then and goes on when it is back)
posix|  --record FILE      write a recording of the run to FILE (docs/replay.md)
windows|  --record FILE      write a recording of the run to FILE
  --replay FILE      show a recorded run again at its own pace; the keys are ignored, Escape stops it
                     (FILE may also be a link to a shared game, or a file holding one)
  --data-dir DIR     keep the high-score file and the screenshots in DIR (made when missing)
  --help             this text
  --version          the program's version

In the window: Alt+Enter toggles fullscreen, Alt+S saves the picture as seen (640x480, or 640x350
with --square-pixels) as zelmor-NNN.png in the data folder, Alt+Plus and Alt+Minus turn the volume
up and down by 10, Alt+M mutes and unmutes (each says in the title for a few seconds what it did),
Ctrl+C or Ctrl+Pause is Ctrl-Break. The mouse pointer is hidden in fullscreen, and while it rests
over the window.
Pause holds the game as on the PC (its clock, the line and the sound) until the next key, which only
ends the pause. A held key repeats at the PC's rate (after 500 ms, then 10.9 a second). Closing the
window ends the game at once.

Game controllers (plugged in before or while the game runs): the d-pad and the left stick steer like
the cursor keys; A Enter, B Escape, X or Start Space, Y "Y", Back "N", left shoulder "S", right
shoulder "R"; the right stick up/right/down/left "1" "2" "3" "4", left trigger "5", right trigger "0".

posix|The window keeps its settings in $XDG_CONFIG_HOME/zelmor/zelmor.conf (~/.config/zelmor/zelmor.conf),
windows|The window keeps its settings in %APPDATA%\zelmor\zelmor.conf,
"key = value" lines, # for comments: scale (0 = as large as fits), fullscreen, square_pixels,
integer_scale (yes or no), volume (0-100), mute. It writes the file when you change one in the
window (Alt+Enter, Alt+Plus, Alt+Minus, Alt+M); options on the command line win for their run and
are not written. A broken file gives one warning and the defaults, and is left as it is.

Headless options:
  --headless         run without a window or sound device
posix|  --keys SCRIPT      the keys to press, e.g. 'Space wait:500 "bob" Enter'
windows|  --keys SCRIPT      the keys to press, e.g. "Space wait:500 \"bob\" Enter"
  --keys-file FILE   the key script from FILE (- for standard input)
  --seed N           random seed (default 1)
  --linger MS        once the script is used up, end after MS virtual ms (default 1000)
  --until MS         end when the virtual clock reaches MS
  --dump DIR         write state.json, framebuffer.bin, textbuffer.bin, screen.png, speaker.tsv
                     (every speaker change: microseconds, tab, Hz, 0 = silent) and speaker.wav to DIR
  --wav-seconds N    speaker.wav holds the last N seconds of the run (default 60; 0 = the whole run)
  --verbose          report how the run ended on standard error
  --record FILE      write a recording of the run to FILE
  --replay FILE      play a recorded run again, at full speed (no --keys, --seed or --linger);
                     FILE may also be a link to a shared game, or a file holding one
  --data-dir DIR     keep the high-score file in DIR (made when missing) instead of the current directory

Sharing a game:
  --share FILE       print the link of the recording FILE: the page at ADDRESS (default
                     http://127.0.0.1:8080/, where tools/web serve serves it) replays the game the
posix|                     link holds, as does zelmor --replay 'LINK' (docs/replay.md)
windows|                     link holds, as does zelmor --replay "LINK"
  --page ADDRESS     the page's address for the link

Key script: "text" (\" and \\ escape), Esc Enter Space Backspace Tab Up Down Left Right Home End
PgUp PgDn Ins Del F1..F12, code:N (0-255), break (Ctrl-Break), wait:MS before the next keystroke,
hold:KEY:MS a key held down MS ms (it repeats as on the PC), pause (the PC's Pause key: the next
keystroke only ends it), [ ... ] keystrokes that arrive together, # comment to the end of the line.
posix|See docs/headless.md.

The data folder keeps the high-score file zelmrec.dta (the seven best results, made with seven
default entries when it is missing) and the screenshots. It is the folder given with --data-dir; else,
in the window, the current directory when it holds a zelmrec.dta (a game folder, as on DOS), otherwise
@DATA_HOME@, made on first use; headless
posix|runs use the current directory. man zelmor tells the whole story.
windows|runs use the current directory. MANUAL.txt beside zelmor.exe tells the whole story.

Exit status:
  0    every orderly end (Escape at the title, N in the end-of-game menu, level 10 done, the window
       closed; headless also the time limit reached or the keys used up)
  1    no window could be opened (no display found; try --headless)
  2    a bad command line, key script or replay, or a dump directory, recording or data folder that
       cannot be made: nothing runs
  3    the dumps or the recording could not be written whole
  4    a replay no longer matches the program
posix|  130  the window stopped by SIGINT (the signal's number plus 128; said on standard error)
posix|  143  the window stopped by SIGTERM
windows|  130  the window stopped by Ctrl+C in the command prompt it was started from
  255  Ctrl-Break
  N    the game's run-time error N, e.g. 5 when zelmrec.dta cannot be written, 106 when it holds a
       score that is not a number; the window shows the report with a line on what to do until a key
)";
  text = PerSystemText(text, HostIsWindows());
  // 11 is the length of "@DATA_HOME@", and only the first one is replaced. The placeholder must
  // stay in the text, on a line kept on both systems: without it find returns npos and replace
  // throws std::out_of_range.
  text.replace(text.find("@DATA_HOME@"), 11, PlayerDataHomeRule());
  if (!dataFile.empty()) {
    // Asked as a window without --data-dir would ask, so the answer is what such a start from here
    // would use. Nothing is created or entered for it.
    std::string folder = ChooseDataFolder({}, true, dataFile);
    // Empty means the current folder, which with no folder given is chosen because it already
    // holds the data file; hence the reason in brackets.
    if (folder.empty()) {
      // The overload with an error code does not throw for a folder that cannot be read, so the
      // help still comes out, with an empty name. The code itself is not looked at.
      std::error_code ec;
      folder = NameOf(std::filesystem::current_path(ec)) + " (it holds " + std::string(dataFile) + ")";
    }
    text += "\nStarted from here, the window keeps its files in " + folder + "\n";
  }
  return text;
}

}  // namespace zelmor

// The PC keyboard as a web page sees it: a browser's key event, named by its `key` value and the
// modifiers held, turned into the BIOS's keystrokes; the page's own hotkey picked out so that it never
// reaches the game. Browser shortcuts (Ctrl or Alt with a letter, the Meta key) are left to the browser.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/machine.h"

namespace zelmor {

// The modifiers of a key event, as the page passes them.
enum KeyModifier : unsigned {
  ModShift = 1,
  ModCtrl = 2,
  ModAlt = 4,
  ModMeta = 8,
  ModAltGraph = 16,  // AltGr, which many layouts need for characters such as @ or {
};

enum class PageKeyAction {
  None,              // not for the game: the browser keeps the event
  Keystroke,         // `key` goes into the keyboard buffer
  CtrlBreak,         // Ctrl+Pause (the browser calls it Cancel) or Ctrl+C
  PcPause,           // Pause: the PC stands still until the next key
  ToggleFullscreen,  // Alt+Enter, as in the window
};

struct PageKey {
  PageKeyAction action = PageKeyAction::None;
  Keystroke key;
};

// A key going down (or repeating): `key` is the event's key value ("a", "A", "é", "Enter", "ArrowUp").
PageKey MapPageKey(std::string_view key, unsigned modifiers);

// Shift, Control, Alt, the logo keys and the locks: keys that only change what the others give.
bool IsPageModifierKey(std::string_view key);

}  // namespace zelmor

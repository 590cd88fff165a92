// The PC keyboard as the window sees it: key presses and typed text turned into the BIOS's keystrokes,
// and the window's own hotkeys picked out so that they never reach the game.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <string_view>

#include "platform/pc/machine.h"

namespace zelmor {

enum class KeyAction {
  None,              // nothing for the game (a printable key: its character comes as typed text)
  Keystroke,         // `key` goes into the keyboard buffer
  CtrlBreak,         // Ctrl+Pause or Ctrl+C
  PcPause,           // Pause: the PC stands still until the next key
  ToggleFullscreen,  // Alt+Enter
  Screenshot,        // Alt+S
  VolumeUp,          // Alt+Plus (or Alt+=, the key Plus shares)
  VolumeDown,        // Alt+Minus
  ToggleMute,        // Alt+M
};

struct KeyPress {
  KeyAction action = KeyAction::None;
  Keystroke key;
  // A press with Alt or Ctrl held that the desktop may also send as typed text (Alt+S as "s"): that
  // text is not typed. Keys without a character never come as text, so nothing is swallowed for them.
  bool swallowText = false;
};

// A key going down (or repeating) with the modifiers held (SDL_Keymod bits).
KeyPress MapKeyDown(SDL_Keycode sym, uint16_t mods);

// Shift, Ctrl, Alt, the logo keys and the locks: keys that only change what the others give.
bool IsModifierKey(SDL_Keycode sym);

// The CP437 code of a Unicode character, or -1 when the PC's character set lacks it (control symbols
// such as the smiling face are not typeable and count as lacking).
int UnicodeToCp437(char32_t c);

// Typed text (UTF-8) as CP437 codes, characters CP437 lacks and malformed bytes left out. Writes at most
// `capacity` codes and returns how many.
int TextToCp437(std::string_view utf8, uint8_t* out, int capacity);

}  // namespace zelmor

/*
 * Turns SDL key presses and typed UTF-8 text into the byte codes of the PC's keyboard. A press is
 * tried against the Alt and Ctrl hotkeys first, then the keys with a fixed code, then the scan
 * code tables; whatever is left comes back as an empty KeyPress, and its character is expected to
 * arrive as text instead. Text is decoded one character at a time, and each is looked up in a
 * sorted table that is built on first use and not changed afterwards.
 */
#include "platform/sdl/keymap.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"

namespace zelmor {

namespace {

struct ExtendedKey {
  SDL_Keycode sym;
  uint8_t scan;
};

// Keys without a character: ReadKey gives 0, then the scan code.
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, ScanUp},       {SDLK_DOWN, ScanDown},     {SDLK_LEFT, ScanLeft},   {SDLK_RIGHT, ScanRight},
    {SDLK_HOME, ScanHome},   {SDLK_END, ScanEnd},       {SDLK_PAGEUP, ScanPgUp}, {SDLK_PAGEDOWN, ScanPgDn},
    {SDLK_INSERT, ScanIns},  {SDLK_DELETE, ScanDel},    {SDLK_F1, ScanF1},       {SDLK_F2, ScanF2},
    {SDLK_F3, ScanF3},       {SDLK_F4, ScanF4},         {SDLK_F5, ScanF5},       {SDLK_F6, ScanF6},
    {SDLK_F7, ScanF7},       {SDLK_F8, ScanF8},         {SDLK_F9, ScanF9},       {SDLK_F10, ScanF10},
    {SDLK_F11, ScanF11},     {SDLK_F12, ScanF12},
};

// The keypad with NumLock off is the cursor block (with NumLock on its digits come as typed text).
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_8, ScanUp},    {SDLK_KP_2, ScanDown}, {SDLK_KP_4, ScanLeft}, {SDLK_KP_6, ScanRight},
    {SDLK_KP_7, ScanHome},  {SDLK_KP_1, ScanEnd},  {SDLK_KP_9, ScanPgUp}, {SDLK_KP_3, ScanPgDn},
    {SDLK_KP_0, ScanIns},   {SDLK_KP_PERIOD, ScanDel},
};

constexpr uint8_t kScanBackTab = 0x0F;  // Shift+Tab

KeyPress Code(uint8_t code, bool swallow = false) { return {KeyAction::Keystroke, Keystroke{code, 0}, swallow}; }
KeyPress Extended(uint8_t scan) { return {KeyAction::Keystroke, Keystroke{0, scan}, false}; }
// The text is swallowed for each of these, because they are pressed with Alt or Ctrl held and the
// letter could otherwise be typed into the game as well.
KeyPress Window(KeyAction action) { return {action, Keystroke{}, true}; }

// Unicode -> CP437, sorted by Unicode, built once from the PC's table.
struct ReverseTable {
  // Only the first `count` entries are filled; the rest stay zero, so sorting and searching must
  // stop at `count`.
  std::array<std::pair<char32_t, uint8_t>, 256> entries{};
  int count = 0;
  ReverseTable() {
    for (int code = 0; code < 256; ++code) {
      // Codes below 32 and 127 are control codes to the game; their pictures are not typed characters.
      if (code < 32 || code == 127) continue;
      entries[count++] = {Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<uint8_t>(code)};
    }
    // Pairs are ordered by character first and code second, which is what the binary search in
    // UnicodeToCp437 relies on.
    std::sort(entries.begin(), entries.begin() + count);
  }
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

KeyPress MapKeyDown(SDL_Keycode sym, uint16_t mods) {
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool alt = (mods & KMOD_ALT) != 0;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  const bool numLock = (mods & KMOD_NUM) != 0;

  // Ctrl+Alt is AltGr on some desktops: a character key then types its character.
  if (alt && !ctrl) {
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return Window(KeyAction::ToggleFullscreen);
    if (sym == SDLK_s) return Window(KeyAction::Screenshot);
    if (sym == SDLK_PLUS || sym == SDLK_EQUALS || sym == SDLK_KP_PLUS) return Window(KeyAction::VolumeUp);
    if (sym == SDLK_MINUS || sym == SDLK_KP_MINUS) return Window(KeyAction::VolumeDown);
    if (sym == SDLK_m) return Window(KeyAction::ToggleMute);
    // Alt with a letter gives no character on the PC either.
    return {KeyAction::None, Keystroke{}, true};
  }
  if (ctrl && !alt) {
    // Ctrl+C has to be picked out before the letter range below, which would turn it into code 3.
    if (sym == SDLK_PAUSE || sym == SDLK_c) return Window(KeyAction::CtrlBreak);
    // The letters' key codes are consecutive, so Ctrl+A gives 1, Ctrl+D gives 4 and Ctrl+Z gives
    // 26.
    if (sym >= SDLK_a && sym <= SDLK_z) return Code(static_cast<uint8_t>(sym - SDLK_a + 1), true);
  }

  if (sym == SDLK_PAUSE && !ctrl) return {KeyAction::PcPause, Keystroke{}, false};
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Code(KeyEnter);
    case SDLK_ESCAPE: return Code(KeyEscape);
    case SDLK_BACKSPACE: return Code(KeyBackspace);
    case SDLK_TAB: return shift ? Extended(kScanBackTab) : Code(KeyTab);
    default: break;
  }
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.sym == sym) return Extended(k.scan);
  }
  // With NumLock on, the keypad digits fall through to the empty result, whose text is not
  // swallowed.
  if (!numLock) {
    for (const ExtendedKey& k : kKeypadKeys) {
      if (k.sym == sym) return Extended(k.scan);
    }
  }
  return {};
}

bool IsModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

int UnicodeToCp437(char32_t c) {
  const ReverseTable& table = Reverse();
  const auto* begin = table.entries.begin();
  const auto* end = begin + table.count;
  // Code 0 is the lowest second half a pair can have, so the search lands on the first entry for
  // `c` if there is one.
  const auto* it = std::lower_bound(begin, end, std::pair<char32_t, uint8_t>{c, 0});
  if (it == end || it->first != c) return -1;
  return it->second;
}

int TextToCp437(std::string_view utf8, uint8_t* out, int capacity) {
  int written = 0;
  size_t i = 0;
  while (i < utf8.size() && written < capacity) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // The lead byte's high bits give the sequence's length; 0 marks a byte that cannot start one.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // a stray continuation byte or a cut sequence
      continue;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
    // C3 A9 that leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      // Only the lead is skipped, so the byte that broke the sequence gets its own turn: C3 41
      // still types "A".
      ++i;
      continue;
    }
    i += length;
    const int code = UnicodeToCp437(c);
    if (code >= 0) out[written++] = static_cast<uint8_t>(code);
  }
  return written;
}

}  // namespace zelmor

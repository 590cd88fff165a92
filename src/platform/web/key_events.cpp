#include "platform/web/key_events.h"

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"

namespace zelmor {

namespace {

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

constexpr Keystroke Extended(uint8_t scan) { return Keystroke{0, scan}; }

// Keys without a character: ReadKey gives 0, then the scan code. The keypad with NumLock off comes as
// these names too; with NumLock on its digits come as characters.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {KeyEnter, 0}},         {"Escape", {KeyEscape, 0}},
    {"Backspace", {KeyBackspace, 0}}, {"Tab", {KeyTab, 0}},
    {"ArrowUp", Extended(ScanUp)},    {"ArrowDown", Extended(ScanDown)},
    {"ArrowLeft", Extended(ScanLeft)}, {"ArrowRight", Extended(ScanRight)},
    {"Home", Extended(ScanHome)},     {"End", Extended(ScanEnd)},
    {"PageUp", Extended(ScanPgUp)},   {"PageDown", Extended(ScanPgDn)},
    {"Insert", Extended(ScanIns)},    {"Delete", Extended(ScanDel)},
    {"F1", Extended(ScanF1)},   {"F2", Extended(ScanF2)},   {"F3", Extended(ScanF3)},   {"F4", Extended(ScanF4)},
    {"F5", Extended(ScanF5)},   {"F6", Extended(ScanF6)},   {"F7", Extended(ScanF7)},   {"F8", Extended(ScanF8)},
    {"F9", Extended(ScanF9)},   {"F10", Extended(ScanF10)}, {"F11", Extended(ScanF11)}, {"F12", Extended(ScanF12)},
};

constexpr uint8_t kScanBackTab = 0x0F;  // Shift+Tab

// The one character a key value stands for (UTF-8), or -1 when it names a key or holds more than one.
int32_t SingleCharacter(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<uint8_t>(text[0]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length != text.size()) return -1;
  char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    c = (c << 6) | (next & 0x3F);
  }
  return static_cast<int32_t>(c);
}

// The CP437 code of a typed character, or -1 when the PC's character set lacks it. The pictures of the
// control codes (the smiling face ...) are not typed characters.
int TypedCp437(int32_t c) {
  if (c >= 0x20 && c < 0x7F) return c;
  for (int code = 0x80; code < 0x100; ++code) {
    if (static_cast<int32_t>(Cp437ToUnicode(static_cast<uint8_t>(code))) == c) return code;
  }
  return -1;
}

PageKey Code(uint8_t code) { return {PageKeyAction::Keystroke, Keystroke{code, 0}}; }

}  // namespace

PageKey MapPageKey(std::string_view key, unsigned modifiers) {
  const bool altGraph = (modifiers & ModAltGraph) != 0;
  // AltGr reports Ctrl and Alt as well on some systems: what it types counts, not the modifiers.
  const bool ctrl = (modifiers & ModCtrl) != 0 && !altGraph;
  const bool alt = (modifiers & ModAlt) != 0 && !altGraph;
  const bool shift = (modifiers & ModShift) != 0;
  if ((modifiers & ModMeta) != 0) return {};

  if (alt) {
    if (!ctrl && key == "Enter") return {PageKeyAction::ToggleFullscreen, {}};
    return {};  // Alt with a letter gives no character on the PC either; the browser keeps its menus
  }
  const int32_t c = SingleCharacter(key);
  if (ctrl) {
    if (key == "Pause" || key == "Cancel" || c == 'c' || c == 'C') return {PageKeyAction::CtrlBreak, {}};
    // The game reads no control codes; Ctrl with a letter stays the browser's (reload, find, close).
    if (c >= 0) return {};
  }
  if (c >= 0) {
    const int code = TypedCp437(c);
    if (code < 0) return {};
    return Code(static_cast<uint8_t>(code));
  }
  if (key == "Pause") return {PageKeyAction::PcPause, {}};
  if (key == "Tab" && shift) return {PageKeyAction::Keystroke, Extended(kScanBackTab)};
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == key) return {PageKeyAction::Keystroke, named.key};
  }
  return {};
}

bool IsPageModifierKey(std::string_view key) {
  for (const std::string_view name : {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock",
                                      "ScrollLock", "Fn"}) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace zelmor

// The window's keys as the PC's keystrokes, and typed text as code page 437.
#include "platform/sdl/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"

namespace zelmor {
namespace {

// Checks the two ways a key reaches the program and how they are kept apart. MapKeyDown turns a
// press into a keystroke or a window command, and TextToCp437 turns typed text into code page 437
// bytes. A plain letter gives no action in the first and arrives through the second. The
// swallowText flag links them: it tells when text that comes with a press must be dropped. In a
// KeyCase row, code and scan count only when the action is Keystroke.
struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mods;
  KeyAction action;
  uint8_t code;
  uint8_t scan;
};

// Code 0 with a scan code is a key without a character: Left is 0 and 0x4B, Enter is KeyEnter and
// 0. NumLock matters to the keypad's digits, so keypad 8 is Up without it and text with it, while
// the arrow Right ignores it. Ctrl with a letter gives its place in the alphabet, 1 for A and 26
// for Z, but Ctrl+C is the break.
TEST(KeyMap, KeyPressesGiveThePcCodes) {
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, KeyAction::Keystroke, KeyEnter, 0},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, KeyAction::Keystroke, KeyEnter, 0},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, KeyAction::Keystroke, KeyEscape, 0},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, KeyAction::Keystroke, KeyBackspace, 0},
      {"Tab", SDLK_TAB, KMOD_NONE, KeyAction::Keystroke, KeyTab, 0},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, KeyAction::Keystroke, 0, 0x0F},
      {"Up", SDLK_UP, KMOD_NONE, KeyAction::Keystroke, 0, 0x48},
      {"Down", SDLK_DOWN, KMOD_NONE, KeyAction::Keystroke, 0, 0x50},
      {"Left", SDLK_LEFT, KMOD_NONE, KeyAction::Keystroke, 0, 0x4B},
      {"Right with NumLock", SDLK_RIGHT, KMOD_NUM, KeyAction::Keystroke, 0, 0x4D},
      {"Home", SDLK_HOME, KMOD_NONE, KeyAction::Keystroke, 0, 0x47},
      {"End", SDLK_END, KMOD_NONE, KeyAction::Keystroke, 0, 0x4F},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, KeyAction::Keystroke, 0, 0x49},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, KeyAction::Keystroke, 0, 0x51},
      {"Ins", SDLK_INSERT, KMOD_NONE, KeyAction::Keystroke, 0, 0x52},
      {"Del", SDLK_DELETE, KMOD_NONE, KeyAction::Keystroke, 0, 0x53},
      {"F1", SDLK_F1, KMOD_NONE, KeyAction::Keystroke, 0, 0x3B},
      {"F10", SDLK_F10, KMOD_NONE, KeyAction::Keystroke, 0, 0x44},
      {"F11", SDLK_F11, KMOD_NONE, KeyAction::Keystroke, 0, 0x85},
      {"F12 is the game's", SDLK_F12, KMOD_NONE, KeyAction::Keystroke, 0, 0x86},
      {"keypad 8 without NumLock", SDLK_KP_8, KMOD_NONE, KeyAction::Keystroke, 0, 0x48},
      {"keypad 4 without NumLock", SDLK_KP_4, KMOD_NONE, KeyAction::Keystroke, 0, 0x4B},
      {"keypad 3 without NumLock", SDLK_KP_3, KMOD_NONE, KeyAction::Keystroke, 0, 0x51},
      {"keypad . without NumLock", SDLK_KP_PERIOD, KMOD_NONE, KeyAction::Keystroke, 0, 0x53},
      {"keypad 8 with NumLock types 8", SDLK_KP_8, KMOD_NUM, KeyAction::None, 0, 0},
      {"a letter comes as text", SDLK_a, KMOD_NONE, KeyAction::None, 0, 0},
      {"Space comes as text", SDLK_SPACE, KMOD_LSHIFT, KeyAction::None, 0, 0},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyAction::Keystroke, 1, 0},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, KeyAction::Keystroke, 26, 0},
      {"Ctrl+C", SDLK_c, KMOD_LCTRL, KeyAction::CtrlBreak, 0, 0},
      {"Ctrl+Pause", SDLK_PAUSE, KMOD_RCTRL, KeyAction::CtrlBreak, 0, 0},
      {"Pause alone", SDLK_PAUSE, KMOD_NONE, KeyAction::PcPause, 0, 0},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, KeyAction::ToggleFullscreen, 0, 0},
      {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, KeyAction::ToggleFullscreen, 0, 0},
      {"Alt+S", SDLK_s, KMOD_LALT, KeyAction::Screenshot, 0, 0},
      {"Alt+Plus (the = key)", SDLK_EQUALS, KMOD_LALT | KMOD_LSHIFT, KeyAction::VolumeUp, 0, 0},
      {"Alt+keypad Plus", SDLK_KP_PLUS, KMOD_RALT, KeyAction::VolumeUp, 0, 0},
      {"Alt+Minus", SDLK_MINUS, KMOD_LALT, KeyAction::VolumeDown, 0, 0},
      {"Alt+M", SDLK_m, KMOD_LALT, KeyAction::ToggleMute, 0, 0},
      {"M alone comes as text", SDLK_m, KMOD_NONE, KeyAction::None, 0, 0},
      {"Alt+F12 is not the game's", SDLK_F12, KMOD_LALT, KeyAction::None, 0, 0},
      {"AltGr as Ctrl+Alt types", SDLK_q, KMOD_LCTRL | KMOD_RALT, KeyAction::None, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyPress press = MapKeyDown(c.sym, c.mods);
    EXPECT_EQ(press.action, c.action);
    if (c.action == KeyAction::Keystroke) {
      EXPECT_EQ(press.key.code, c.code);
      EXPECT_EQ(press.key.scan, c.scan);
    }
    // What the desktop may also send as text with Alt or Ctrl held is not typed; keys without a
    // character never come as text, and printable keys come only as text.
    const bool alt = (c.mods & KMOD_ALT) != 0, ctrl = (c.mods & KMOD_CTRL) != 0;
    // True when exactly one of Alt and Ctrl is held. Alt+S must not also type an s, but with both
    // held, as AltGr can appear, the text is the character the player wants and has to pass.
    EXPECT_EQ(press.swallowText, alt != ctrl);
  }
}

std::vector<int> Typed(const std::string& utf8) {
  uint8_t out[64];
  // Only the n bytes written are copied below, as the rest of out is uninitialised. As ints they
  // print as numbers when a case fails.
  const int n = TextToCp437(utf8, out, 64);
  return std::vector<int>(out, out + n);
}

// A character without a printable code is left out with no substitute, and the text around it
// still gets through. Broken UTF-8 is treated the same way.
TEST(KeyMap, TypedTextBecomesCodePage437) {
  struct {
    const char* text;
    std::vector<int> codes;
  } cases[] = {
      {"bob", {'b', 'o', 'b'}},
      {" ~", {' ', '~'}},
      {"\xC3\xA9", {0x82}},                          // é
      {"\xC3\x84\xC3\x96\xC3\x9C", {0x8E, 0x99, 0x9A}},  // ÄÖÜ
      {"\xC3\x9F", {0xE1}},                          // ß
      {"\xC2\xBD", {0xAB}},                          // ½
      {"\xC2\xA3", {0x9C}},                          // £
      {"\xC2\xA0", {0xFF}},                          // no-break space
      {"a\xE2\x82\xAC" "b", {'a', 'b'}},             // € has no CP437 code
      {"\xE2\x98\xBA", {}},                          // the smiling face is code 1, a control code
      {"\xF0\x9F\x98\x80", {}},                      // an emoji
      {"\xC3", {}},                                  // a cut sequence
      {"\x80x\xFFy", {'x', 'y'}},                    // stray bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Typed(c.text), c.codes);
  }
}

TEST(KeyMap, EveryPrintableCodeCanBeTyped) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    std::string utf8;
    // AppendUtf8 adds to the string, so each code starts with an empty one. Code 0x82, for
    // example, becomes U+00E9, then the bytes C3 A9, and must come back as 0x82.
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<uint8_t>(code)));
    // The braces make a vector of one element; parentheses would make one of that many zeros.
    EXPECT_EQ(Typed(utf8), std::vector<int>{code}) << "code " << code;
  }
  uint8_t out[2];
  // With room for two bytes, three characters give 2: the result counts what was written, not what
  // the text would need.
  EXPECT_EQ(TextToCp437("abc", out, 2), 2);
}

}  // namespace
}  // namespace zelmor

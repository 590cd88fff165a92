// The page's key events as the PC's keystrokes.
#include "platform/web/key_events.h"

#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"

namespace zelmor {
namespace {

struct KeyCase {
  const char* key;
  unsigned modifiers;
  PageKeyAction action;
  uint8_t code;
  uint8_t scan;
};

TEST(PageKeys, KeyEventsGiveThePcCodes) {
  constexpr PageKeyAction K = PageKeyAction::Keystroke, N = PageKeyAction::None;
  const KeyCase cases[] = {
      {"Enter", 0, K, KeyEnter, 0},
      {"Escape", 0, K, KeyEscape, 0},
      {"Backspace", 0, K, KeyBackspace, 0},
      {"Tab", 0, K, KeyTab, 0},
      {"Tab", ModShift, K, 0, 0x0F},
      {"ArrowUp", 0, K, 0, ScanUp},
      {"ArrowDown", ModShift, K, 0, ScanDown},
      {"ArrowLeft", 0, K, 0, ScanLeft},
      {"ArrowRight", 0, K, 0, ScanRight},
      {"Home", 0, K, 0, ScanHome},
      {"End", 0, K, 0, ScanEnd},
      {"PageUp", 0, K, 0, ScanPgUp},
      {"PageDown", 0, K, 0, ScanPgDn},
      {"Insert", 0, K, 0, ScanIns},
      {"Delete", 0, K, 0, ScanDel},
      {"F1", 0, K, 0, ScanF1},
      {"F10", 0, K, 0, ScanF10},
      {"F11", 0, K, 0, ScanF11},
      {"F12", 0, K, 0, ScanF12},
      {"a", 0, K, 'a', 0},
      {"H", ModShift, K, 'H', 0},
      {" ", 0, K, ' ', 0},
      {"7", 0, K, '7', 0},  // the keypad with NumLock on
      {"\xC3\xA9", 0, K, 0x82, 0},          // é
      {"\xC3\x9C", ModShift, K, 0x9A, 0},   // Ü
      {"\xC2\xA3", 0, K, 0x9C, 0},          // £
      {"@", ModCtrl | ModAlt | ModAltGraph, K, '@', 0},  // AltGr+Q on a German layout
      {"\xE2\x82\xAC", 0, N, 0, 0},         // € is not in the PC's character set
      {"\xE2\x98\xBA", 0, N, 0, 0},         // the smiling face of code 1 is no typed character
      {"ab", 0, N, 0, 0},
      {"Shift", ModShift, N, 0, 0},
      {"Dead", 0, N, 0, 0},
      {"Unidentified", 0, N, 0, 0},
      {"r", ModCtrl, N, 0, 0},  // Ctrl+R reloads the page, as the player expects
      {"s", ModAlt, N, 0, 0},
      {"ArrowUp", ModMeta, N, 0, 0},
      {"Pause", 0, PageKeyAction::PcPause, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    const PageKey press = MapPageKey(c.key, c.modifiers);
    EXPECT_EQ(press.action, c.action);
    if (c.action == PageKeyAction::Keystroke) {
      EXPECT_EQ(press.key.code, c.code);
      EXPECT_EQ(press.key.scan, c.scan);
    }
  }
}

TEST(PageKeys, CtrlBreakAndTheFullscreenHotkey) {
  EXPECT_EQ(MapPageKey("c", ModCtrl).action, PageKeyAction::CtrlBreak);
  EXPECT_EQ(MapPageKey("C", ModCtrl | ModShift).action, PageKeyAction::CtrlBreak);
  EXPECT_EQ(MapPageKey("Pause", ModCtrl).action, PageKeyAction::CtrlBreak);
  EXPECT_EQ(MapPageKey("Cancel", ModCtrl).action, PageKeyAction::CtrlBreak);  // Ctrl+Pause, as browsers name it
  EXPECT_EQ(MapPageKey("Enter", ModAlt).action, PageKeyAction::ToggleFullscreen);
}

}  // namespace
}  // namespace zelmor

// The backends' side of the keyboard: keystrokes go into the BIOS buffer; Ctrl-Break is flagged.
#pragma once

#include "platform/pc/machine.h"

namespace zelmor {

// Scan codes of the extended keys (the second code ReadKey gives after a 0).
enum ScanCode : uint8_t {
  ScanF1 = 0x3B, ScanF2, ScanF3, ScanF4, ScanF5, ScanF6, ScanF7, ScanF8, ScanF9, ScanF10,
  ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B, ScanRight = 0x4D,
  ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51, ScanIns = 0x52, ScanDel = 0x53,
  ScanF11 = 0x85, ScanF12 = 0x86,
};
constexpr uint8_t KeyEnter = 13, KeyEscape = 27, KeyBackspace = 8, KeyTab = 9;

// Puts a keystroke into the buffer; false (and nothing stored) when the buffer is full.
bool PushKeystroke(Keystroke key);
bool KeyBufferFull();
void ClearKeyBuffer();

// Ctrl-Break was pressed: the next ReadKey or console output ends the program.
void PressCtrlBreak();

}  // namespace zelmor

// (stub: to be written)
#include "platform/keyboard.h"

#include "platform/console.h"

namespace zelmor {

bool KeyPressed() { return false; }
uint8_t ReadKey() { return 0; }
// Only the ASCII letters a to z change: 'a' (97) becomes 65, 'A'. Codes above 127 come back as
// they are.
uint8_t UpCase(uint8_t code) { return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 32) : code; }
bool PushKeystroke(Keystroke) { return false; }
bool KeyBufferFull() { return false; }
void ClearKeyBuffer() {}
void PressCtrlBreak() {}

}  // namespace zelmor

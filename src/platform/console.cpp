// (stub: to be written)
#include "platform/console.h"

#include <cstring>

#include "platform/machine.h"

namespace zelmor {

// Reads and sets the text attribute, and reads the cursor position and text buffer, directly in
// the machine object, with no copy kept here.
void TextMode(int) {}
void TextColor(int) {}
void TextBackground(int) {}
uint8_t TextAttr() { return TheMachine().textAttr; }
void SetTextAttr(uint8_t attr) { TheMachine().textAttr = attr; }
void GotoXY(int, int) {}
int WhereX() { return TheMachine().cursorCol; }
int WhereY() { return TheMachine().cursorRow; }
void ClrScr() {}
void Write(std::string_view) {}
void WriteLn(std::string_view) {}
std::string_view ReadLn() { return {}; }
uint8_t* TextVideoMemory() { return TheMachine().textBuffer; }
// Source comes first, the reverse of memmove's order; the two ranges may overlap.
void Move(const void* source, void* destination, std::size_t count) { std::memmove(destination, source, count); }

}  // namespace zelmor

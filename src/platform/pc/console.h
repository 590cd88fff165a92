// The console unit: text mode and colours, the cursor, writing and line input, the keyboard, the speaker,
// waits, random numbers and the block move into video memory -- the services the game's text screens and
// dialogs are written against. Texts are byte strings in code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelmor {

// Colour numbers, shared by the text and graphics modes.
enum Colour : int {
  Black = 0, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};
constexpr int Blink = 128;
constexpr int CO80 = 3;

// Text mode and colours.
void TextMode(int mode);        // 80x25 colour, cleared, attribute back to the one found at start
void TextColor(int colour);     // above 15: (colour mod 16) blinking
void TextBackground(int colour);  // colour mod 8
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);

// The cursor (column 1-80, row 1-25). A position off the screen is ignored.
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void ClrScr();  // blank in the current background, cursor to (1, 1)

// Writing at the cursor in the current attribute; WriteLn then goes to the next line, scrolling on row 25.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Line input with echo: printable codes are kept (at most 126), Backspace erases one, Escape the whole
// line, Enter ends. The view stays valid until the next ReadLn.
std::string_view ReadLn();

// The keyboard. ReadKey gives 0 and then the scan code for an extended key.
bool KeyPressed();
uint8_t ReadKey();
// The second code of the extended key whose 0 ReadKey gave last, left where it is for the next ReadKey;
// -1 when none waits.
int PendingScanCode();
uint8_t UpCase(uint8_t code);

// Waits and the speaker. Delay busy-waits ms (unsigned 16-bit). Sound ignores 18 Hz and below.
void Delay(uint16_t ms);
void Sound(uint16_t hz);
void NoSound();

// Random numbers: uniform 0 to n - 1 (0 for n <= 0); Randomize seeds from the clock unless --seed was given.
int Random(int n);
void Randomize();
void SetRandomSeed(uint32_t seed, bool fixed);

// Memory: the colour text memory at B800:0000 and a byte copy that is correct for overlapping areas.
uint8_t* TextVideoMemory();
void Move(const void* source, void* destination, std::size_t count);

}  // namespace zelmor

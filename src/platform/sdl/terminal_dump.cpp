/*
 * Turns the PC's text buffer into one string of ANSI-coloured UTF-8. A first pass over the cells
 * finds how many rows to print; a second trims each row and emits a colour sequence only where the
 * attribute changes.
 */
#include "platform/sdl/terminal_dump.h"

#include <algorithm>

#include "platform/pc/cp437.h"

namespace zelmor {

namespace {

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The foreground colour is ignored, as these characters draw no ink.
bool BlankOnBlack(uint8_t ch, uint8_t attr) {
  return (ch == 0 || ch == ' ' || ch == 255) && (attr & 0x70) == 0;
}

// Attribute 0x1E gives "0;93;44": bright yellow on blue. The leading 0 clears an earlier cell's
// blink.
void AppendSgr(std::string& out, uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  out += std::to_string(fg >= 8 ? 90 + kAnsiColour[fg - 8] : 30 + kAnsiColour[fg]);
  out += ';';
  out += std::to_string(40 + kAnsiColour[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

}  // namespace

std::string TextScreenAnsi(const Machine& machine) {
  const uint8_t* cells = machine.textBuffer;
  auto cell = [&](int row, int col) { return cells + 2 * (row * kTextColumns + col); };

  int rows = std::clamp(machine.cursorRow, 0, kTextRows);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      if (!BlankOnBlack(cell(row, col)[0], cell(row, col)[1])) rows = std::max(rows, row + 1);
    }
  }

  std::string out;
  for (int row = 0; row < rows; ++row) {
    int end = kTextColumns;
    while (end > 0 && BlankOnBlack(cell(row, end - 1)[0], cell(row, end - 1)[1])) --end;
    // No attribute byte equals -1, so each row's first cell sets its colours again after the
    // previous row's reset.
    int attr = -1;
    for (int col = 0; col < end; ++col) {
      const uint8_t* c = cell(row, col);
      if (c[1] != attr) {
        attr = c[1];
        AppendSgr(out, c[1]);
      }
      AppendUtf8(out, Cp437ToUnicode(c[0]));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace zelmor

// The text console: attributes, the cursor, writing with the PC console's handling of control codes and
// scrolling, and line input with its editing keys.
#include "platform/pc/console.h"

#include <cstring>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"

namespace zelmor {

namespace {

constexpr int kRowBytes = kTextColumns * 2;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBell = 7, kLineFeed = 10, kCarriageReturn = 13;
// Line input keeps at most this many codes; further typing is neither stored nor echoed.
constexpr int kLineLimit = 126;

uint8_t* Cell(Machine& m, int column, int row) {
  return &m.textBuffer[(row - 1) * kRowBytes + (column - 1) * 2];
}

void BlankCells(Machine& m, int fromRow, int toRow) {
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      uint8_t* cell = Cell(m, column, row);
      cell[0] = kBlank;
      cell[1] = m.textAttr;
    }
  }
}

// The whole screen moves up one row; the new bottom row is blank in the current colours. The reveal of
// the text pictures relies on exactly this.
void ScrollUp(Machine& m) {
  std::memmove(m.textBuffer, m.textBuffer + kRowBytes, kTextBufferBytes - kRowBytes);
  BlankCells(m, kTextRows, kTextRows);
}

void LineFeed(Machine& m) {
  if (m.cursorRow < kTextRows) {
    ++m.cursorRow;
  } else {
    ScrollUp(m);
  }
}

void PutCode(Machine& m, uint8_t code) {
  switch (code) {
    case kCarriageReturn:
      m.cursorCol = 1;
      return;
    case kLineFeed:
      LineFeed(m);
      return;
    case KeyBackspace:
      if (m.cursorCol > 1) --m.cursorCol;
      return;
    case kBell:
      // The PC would beep here; the game never rings the bell, and a beep would cut off a sounding tone.
      return;
    default:
      break;
  }
  uint8_t* cell = Cell(m, m.cursorCol, m.cursorRow);
  cell[0] = code;
  cell[1] = m.textAttr;
  if (++m.cursorCol > kTextColumns) {
    m.cursorCol = 1;
    LineFeed(m);
  }
}

void PutText(Machine& m, std::string_view text) {
  for (const char c : text) PutCode(m, static_cast<uint8_t>(c));
}

// Takes back the last echoed code of a line being typed: one cell back in reading order (also across a
// wrap to the row above), blanked in the current colours.
void EraseBack(Machine& m) {
  if (m.cursorCol > 1) {
    --m.cursorCol;
  } else if (m.cursorRow > 1) {
    m.cursorCol = kTextColumns;
    --m.cursorRow;
  } else {
    return;
  }
  uint8_t* cell = Cell(m, m.cursorCol, m.cursorRow);
  cell[0] = kBlank;
  cell[1] = m.textAttr;
}

}  // namespace

void TextMode(int) {
  Machine& m = TheMachine();
  m.mode = DisplayMode::Text;
  m.textAttr = m.startupAttr;
  BlankCells(m, 1, kTextRows);
  m.cursorCol = 1;
  m.cursorRow = 1;
}

void TextColor(int colour) {
  Machine& m = TheMachine();
  const int blink = colour > 15 ? Blink : 0;
  m.textAttr = static_cast<uint8_t>((m.textAttr & 0x70) | (colour & 0x0F) | blink);
}

void TextBackground(int colour) {
  Machine& m = TheMachine();
  m.textAttr = static_cast<uint8_t>((m.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t TextAttr() { return TheMachine().textAttr; }
void SetTextAttr(uint8_t attr) { TheMachine().textAttr = attr; }

void GotoXY(int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  Machine& m = TheMachine();
  m.cursorCol = column;
  m.cursorRow = row;
}

int WhereX() { return TheMachine().cursorCol; }
int WhereY() { return TheMachine().cursorRow; }

void ClrScr() {
  CheckBreak();
  Machine& m = TheMachine();
  BlankCells(m, 1, kTextRows);
  m.cursorCol = 1;
  m.cursorRow = 1;
}

void Write(std::string_view text) {
  CheckBreak();
  PutText(TheMachine(), text);
}

void WriteLn(std::string_view text) {
  CheckBreak();
  Machine& m = TheMachine();
  PutText(m, text);
  PutCode(m, kCarriageReturn);
  PutCode(m, kLineFeed);
}

std::string_view ReadLn() {
  static char line[kLineLimit];
  int length = 0;
  struct Reading {  // also when a Ctrl-Break ends the program in the middle of the line
    Reading() { TheMachine().readingLine = true; }
    ~Reading() { TheMachine().readingLine = false; }
  } reading;
  for (;;) {
    const uint8_t code = ReadKey();  // tests for Ctrl-Break before every key
    Machine& m = TheMachine();
    if (code == 0) {
      ReadKey();  // an extended key has no place in a line: its scan code goes too
    } else if (code == KeyEnter) {
      PutCode(m, kCarriageReturn);
      PutCode(m, kLineFeed);
      return {line, static_cast<std::size_t>(length)};
    } else if (code == KeyBackspace) {
      if (length > 0) {
        --length;
        EraseBack(m);
      }
    } else if (code == KeyEscape) {
      for (; length > 0; --length) EraseBack(m);
    } else if (code >= ' ' && length < kLineLimit) {
      line[length++] = static_cast<char>(code);
      PutCode(m, code);
    }
  }
}

uint8_t* TextVideoMemory() { return TheMachine().textBuffer; }

void Move(const void* source, void* destination, std::size_t count) { std::memmove(destination, source, count); }

}  // namespace zelmor

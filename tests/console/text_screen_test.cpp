// The text console: colour attributes, the cursor, writing with wrap, control codes and scrolling.
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "platform/pc/console.h"

namespace zelmor::testing {
namespace {

using TextScreen = ConsoleTest;

TEST_F(TextScreen, ColourCallsChangeOnlyTheirPartOfTheAttribute) {
  struct Case {
    uint8_t before;
    bool foreground;  // TextColor, else TextBackground
    int colour;
    uint8_t after;
  };
  const Case cases[] = {
      {0x07, true, Yellow, 0x0E},
      {0x17, true, White, 0x1F},            // keeps the background
      {0x0F, true, Red + Blink, 0x84},      // 132: blinking red
      {0x0F, true, 20, 0x84},               // above 15: mod 16, blinking
      {0x4F, true, 31, 0xCF},
      {0x8F, true, Red, 0x04},              // a colour of 15 or less clears the blink
      {0x07, false, Red, 0x47},
      {0x8E, false, Blue, 0x9E},            // keeps foreground and blink
      {0x47, false, 8, 0x07},               // 8 gives black
      {0x07, false, 13, 0x57},              // mod 8
  };
  for (const Case& c : cases) {
    SetTextAttr(c.before);
    if (c.foreground) {
      TextColor(c.colour);
    } else {
      TextBackground(c.colour);
    }
    EXPECT_EQ(TextAttr(), c.after) << "attr " << int{c.before} << (c.foreground ? " TextColor " : " TextBackground ")
                                   << c.colour;
  }
}

TEST_F(TextScreen, TextModeClearsInTheStartupAttributeAndGoesBackToIt) {
  machine().startupAttr = 0x1E;
  machine().mode = DisplayMode::Graphics;
  SetTextAttr(0x4F);
  GotoXY(10, 10);
  Write("x");
  TextMode(CO80);
  EXPECT_EQ(machine().mode, DisplayMode::Text);
  EXPECT_EQ(TextAttr(), 0x1E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  for (int i = 0; i < kTextBufferBytes; i += 2) {
    ASSERT_EQ(machine().textBuffer[i], ' ') << i;
    ASSERT_EQ(machine().textBuffer[i + 1], 0x1E) << i;
  }
}

TEST_F(TextScreen, GotoXYIgnoresPositionsOffTheScreen) {
  struct Case {
    int column, row;
    bool moves;
  };
  const Case cases[] = {{1, 1, true},   {80, 25, true}, {0, 5, false},  {81, 5, false},
                        {5, 0, false},  {5, 26, false}, {-1, -1, false}, {80, 1, true}};
  for (const Case& c : cases) {
    GotoXY(40, 12);
    GotoXY(c.column, c.row);
    EXPECT_EQ(WhereX(), c.moves ? c.column : 40) << c.column << "," << c.row;
    EXPECT_EQ(WhereY(), c.moves ? c.row : 12) << c.column << "," << c.row;
  }
}

TEST_F(TextScreen, WriteUsesTheCurrentAttributeAndWrapsAtColumn80) {
  SetTextAttr(0x4E);
  GotoXY(78, 3);
  Write("abcd");
  EXPECT_EQ(RowText(3).substr(77), "abc");
  EXPECT_EQ(RowText(4).substr(0, 2), "d ");
  EXPECT_EQ(AttrAt(78, 3), 0x4E);
  EXPECT_EQ(AttrAt(1, 4), 0x4E);
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(TextScreen, ControlCodesActAsOnThePcConsole) {
  GotoXY(5, 2);
  Write("ab\rc");  // CR: back to column 1
  EXPECT_EQ(RowText(2).substr(0, 6), "c   ab");
  GotoXY(10, 5);
  Write("x\ny");  // LF: down one row, same column
  EXPECT_EQ(RowText(5)[9], 'x');
  EXPECT_EQ(RowText(6)[10], 'y');
  GotoXY(1, 8);
  Write("ab\bc\b\bd");  // BS: back one column without erasing; not before column 1
  EXPECT_EQ(RowText(8).substr(0, 3), "dc ");
  GotoXY(1, 9);
  Write("\b\ax");  // BEL leaves the cursor and the screen alone
  EXPECT_EQ(RowText(9).substr(0, 2), "x ");
  GotoXY(1, 10);
  Write(std::string_view("\x01\x1B\xFF", 3));  // any other code is a glyph
  EXPECT_EQ(RowText(10).substr(0, 3), std::string_view("\x01\x1B\xFF", 3));
}

TEST_F(TextScreen, WriteLnOnRow25ScrollsWithTheNewRowInTheCurrentColours) {
  for (int row = 1; row <= kTextRows; ++row) {
    GotoXY(1, row);
    Write("row " + std::to_string(row));
  }
  SetTextAttr(0x1F);
  GotoXY(30, 25);
  WriteLn("end");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(RowText(1), Row("row 2"));
  EXPECT_EQ(RowText(24).substr(0, 6), "row 25");
  EXPECT_EQ(RowText(24).substr(29, 3), "end");
  EXPECT_EQ(RowText(25), Row(""));
  for (int column = 1; column <= kTextColumns; ++column) ASSERT_EQ(AttrAt(column, 25), 0x1F) << column;
  EXPECT_EQ(AttrAt(1, 24), 0x07);  // the rows moved up keep their own colours

  // Writing the last cell of the screen scrolls as well, leaving the cursor at the start of row 25.
  GotoXY(80, 25);
  Write("z");
  EXPECT_EQ(RowText(24)[79], 'z');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(TextScreen, ClrScrBlanksInTheCurrentAttribute) {
  Write("some text");
  SetTextAttr(0x40);
  GotoXY(20, 20);
  ClrScr();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  for (int row = 1; row <= kTextRows; ++row) {
    ASSERT_EQ(RowText(row), Row("")) << row;
    ASSERT_EQ(AttrAt(80, row), 0x40) << row;
  }
}

// The text pictures rise into place by a write-line on row 25 and a block move per step; afterwards the
// screen must hold the picture exactly, whatever was there before.
TEST_F(TextScreen, ScrollAndBlockMoveRevealAPicture) {
  std::vector<uint8_t> image(kTextBufferBytes);
  for (int i = 0; i < kTextBufferBytes; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 160);
  std::memset(TextVideoMemory(), 0xAB, kTextBufferBytes);
  SetTextAttr(0x1E);
  GotoXY(1, 25);
  int bytes = 160;
  for (int step = 1; step <= kTextRows; ++step) {
    WriteLn();
    Move(image.data(), TextVideoMemory() + kTextBufferBytes - bytes, static_cast<std::size_t>(bytes));
    bytes += 160;
  }
  EXPECT_EQ(std::memcmp(TextVideoMemory(), image.data(), kTextBufferBytes), 0);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(TextAttr(), 0x1E);
}

}  // namespace
}  // namespace zelmor::testing

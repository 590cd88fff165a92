// The last text screen as a terminal shows it.
#include "platform/sdl/terminal_dump.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zelmor {
namespace {

class TerminalDump : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    Machine& m = TheMachine();
    for (int i = 0; i < kTextBufferBytes; i += 2) {
      m.textBuffer[i] = ' ';
      m.textBuffer[i + 1] = 0x07;
    }
    m.cursorCol = 1;
    m.cursorRow = 1;
  }
  void Put(int row, int col, const char* text, uint8_t attr) {
    for (size_t i = 0; i < std::strlen(text); ++i) {
      uint8_t* cell = TheMachine().textBuffer + 2 * ((row - 1) * kTextColumns + col - 1 + static_cast<int>(i));
      cell[0] = static_cast<uint8_t>(text[i]);
      cell[1] = attr;
    }
  }
};

TEST_F(TerminalDump, ColoursAndCharactersAsThePcShowedThem) {
  Put(1, 1, "Hi", 0x1E);           // yellow on blue
  Put(1, 3, "\xDB", 0x04);          // a red full block
  Put(2, 2, "\x01", 0x8C);          // a blinking light red smiling face on black
  TheMachine().cursorRow = 3;
  EXPECT_EQ(TextScreenAnsi(TheMachine()),
            "\x1b[0;93;44mHi\x1b[0;31;40m\xE2\x96\x88\x1b[0m\n"
            "\x1b[0;37;40m \x1b[0;91;40;5m\xE2\x98\xBA\x1b[0m\n"
            "\x1b[0m\n");
}

TEST_F(TerminalDump, ColouredBlanksStayButTrailingBlackOnesGo) {
  Put(1, 1, "  ", 0x40);  // red background at the start of the row shows
  Put(1, 79, " ", 0x20);  // and at the end, too
  Put(25, 1, "end", 0x07);
  const std::string out = TextScreenAnsi(TheMachine());
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "\x1b[0;30;41m  \x1b[0;37;40m" + std::string(76, ' ') + "\x1b[0;30;42m \x1b[0m\n");
  int lines = 0;
  for (char ch : out) lines += ch == '\n';
  EXPECT_EQ(lines, 25);  // down to the last row with something on it
  EXPECT_NE(out.find("end\x1b[0m\n"), std::string::npos);
}

TEST_F(TerminalDump, AnEmptyScreenPrintsNothing) {
  TheMachine().cursorRow = 0;
  EXPECT_EQ(TextScreenAnsi(TheMachine()), "");
}

}  // namespace
}  // namespace zelmor

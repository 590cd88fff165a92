// The keyboard: the 15-keystroke buffer, the two codes of an extended key, KeyPressed's idle rule, and
// line input with its editing keys.
#include <ostream>
#include <string>

#include "console_fixture.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"

namespace zelmor::testing {
namespace {

using Keyboard = ConsoleTest;

TEST_F(Keyboard, TheBufferHolds15KeystrokesAndDropsTheNext) {
  for (int i = 0; i < kKeyBufferSize; ++i) {
    EXPECT_FALSE(KeyBufferFull());
    EXPECT_TRUE(PushKeystroke({static_cast<uint8_t>('a' + i), 0}));
  }
  EXPECT_TRUE(KeyBufferFull());
  EXPECT_FALSE(PushKeystroke({'X', 0}));
  // First in, first out, across the ring's wrap: take some, add some.
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_TRUE(PushKeystroke({'1', 0}));
  EXPECT_TRUE(PushKeystroke({'2', 0}));
  EXPECT_FALSE(PushKeystroke({'3', 0}));
  std::string rest;
  while (KeyPressed()) rest += static_cast<char>(ReadKey());
  EXPECT_EQ(rest, "cdefghijklmno12");
  EXPECT_EQ(backend.keystrokesTaken, 17);
  ClearKeyBuffer();
  EXPECT_TRUE(PushKeystroke({'z', 0}));
  ClearKeyBuffer();
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, AnExtendedKeyGivesZeroThenItsScanCode) {
  backend.Extended(ScanUp);
  backend.Type("H");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code is still owed
  EXPECT_EQ(ReadKey(), ScanUp);
  EXPECT_EQ(backend.keystrokesTaken, 1);  // one keystroke, two codes
  EXPECT_EQ(ReadKey(), 'H');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, ReadKeyWaitsForTheNextKeystroke) {
  backend.Type("q", 250000);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(backend.now, 250000);
  EXPECT_GE(backend.waitsForKey, 1);
}

TEST_F(Keyboard, UpCaseChangesOnlyLetters) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const uint8_t expected = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
    ASSERT_EQ(UpCase(c), expected) << code;
  }
}

// A polling loop without waits of its own must still move the clock, by 1 ms per empty poll, while one
// with a Delay between its polls is not slowed down.
TEST_F(Keyboard, KeyPressedIdlesOneMillisecondUnlessADelayRan) {
  EXPECT_FALSE(KeyPressed());  // the first empty poll: a Delay counts as having run at start
  EXPECT_EQ(backend.now, 0);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(backend.now, 1000);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(backend.now, 2000);

  Delay(5);
  EXPECT_EQ(backend.now, 7000);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(backend.now, 7000);
  Delay(0);  // no time: the next empty poll idles
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(backend.now, 8000);

  // A keystroke that arrives during the idle wait is found by the same call.
  backend.Type("k", 8500);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(backend.now, 9000);
  // A waiting key is reported at once, without idling.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(backend.now, 9000);
}

struct LineCase {
  const char* name;
  std::string keys;       // typed at column 46 of row 9
  std::string expected;   // what ReadLn returns
  std::string echo;       // row 9 from column 46 afterwards
  int touched;            // cells from column 46 echoed or erased, all in the typing colours
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineInput : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineInput, EditsEchoesAndEndsWithEnter) {
  const LineCase& c = GetParam();
  SetTextAttr(0x4F);
  GotoXY(46, 9);
  backend.Type(c.keys);
  const std::string_view line = ReadLn();
  EXPECT_EQ(std::string(line), c.expected);
  EXPECT_EQ(RowText(9).substr(45), Row(c.echo).substr(0, 35));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 10);
  for (int column = 46; column < 46 + c.touched; ++column) ASSERT_EQ(AttrAt(column, 9), 0x4F) << column;
  EXPECT_EQ(AttrAt(46 + c.touched, 9), 0x07);
}

INSTANTIATE_TEST_SUITE_P(
    Editing, LineInput,
    ::testing::Values(
        LineCase{"Plain", "bob\r", "bob", "bob", 3},
        LineCase{"Empty", "\r", "", "", 0},
        LineCase{"Backspace", "bpx\b\bob\r", "bob", "bob", 3},
        LineCase{"BackspaceOnEmptyLine", "\b\bab\r", "ab", "ab", 2},
        LineCase{"EscapeErasesTheLine", "wrong\x1b" "7\r", "7", "7", 5},
        LineCase{"ControlCodesAreNotStored", std::string("a\x01\tb\x7f\xff\r"), "ab\x7f\xff", "ab\x7f\xff", 4},
        LineCase{"HighCodesAreStored", "\x82t\xe9\r", "\x82t\xe9", "\x82t\xe9", 3}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST_F(Keyboard, LineInputIgnoresExtendedKeys) {
  GotoXY(1, 3);
  backend.Type("a");
  backend.Extended(ScanLeft);
  backend.Extended(ScanF1);
  backend.Type("b\r");
  EXPECT_EQ(std::string(ReadLn()), "ab");
  EXPECT_EQ(RowText(3), Row("ab"));
  EXPECT_FALSE(KeyPressed());  // no scan code is left behind
}

TEST_F(Keyboard, LineInputKeepsAtMost126Codes) {
  GotoXY(46, 9);
  backend.Type(std::string(130, 'x') + "\bY\r");
  const std::string line(ReadLn());
  EXPECT_EQ(line, std::string(125, 'x') + "Y");
  // The echo stops with the line: 35 codes on row 9, 80 on row 10, 11 on row 11.
  EXPECT_EQ(RowText(10), std::string(80, 'x'));
  EXPECT_EQ(RowText(11), Row(std::string(10, 'x') + "Y"));
  EXPECT_EQ(WhereY(), 12);
}

TEST_F(Keyboard, EscapeErasesALineThatWrapped) {
  GotoXY(70, 9);
  backend.Type("abcdefghijklmno\x1bok\r");
  EXPECT_EQ(std::string(ReadLn()), "ok");
  EXPECT_EQ(RowText(9).substr(69), Row("ok").substr(0, 11));
  EXPECT_EQ(RowText(10), Row(""));
}

TEST_F(Keyboard, LineInputOnRow25ScrollsLikeWriteLn) {
  GotoXY(1, 24);
  Write("above");
  GotoXY(1, 25);
  backend.Type("typed\r");
  EXPECT_EQ(std::string(ReadLn()), "typed");
  EXPECT_EQ(RowText(23), Row("above"));
  EXPECT_EQ(RowText(24), Row("typed"));
  EXPECT_EQ(RowText(25), Row(""));
  EXPECT_EQ(WhereY(), 25);
}

}  // namespace
}  // namespace zelmor::testing

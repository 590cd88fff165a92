// Text on the graphics page: hiding a text by drawing it again in the background colour (the blinking
// menu letters, the level messages) must leave nothing behind; text is copied whatever the write mode;
// VertDir text turns about its box's top-left corner; text off the screen is clipped without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/fonts.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"

namespace zelmor {
namespace {

struct Ink {
  int count = 0;
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};

class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }

  Machine& m() { return TheMachine(); }

  void Fill(int colour) { std::memset(m().framebuffer, colour, sizeof m().framebuffer); }

  // The device's colour, set directly: the colour is the drawing state the text reads.
  void Colour(int colour) { m().graph.color = colour; }

  Ink InkNot(int background) {
    Ink ink;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (m().framebuffer[y * kScreenWidth + x] == background) continue;
        ++ink.count;
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
    }
    return ink;
  }
};

struct Style {
  int font, direction, size;
};

constexpr Style kStyles[] = {
    {TriplexFont, HorizDir, 1}, {TriplexFont, HorizDir, 2}, {TriplexFont, HorizDir, 4}, {TriplexFont, VertDir, 1},
    {SmallFont, HorizDir, 5},   {SmallFont, VertDir, 4},    {SansSerifFont, HorizDir, 3}, {GothicFont, VertDir, 2},
    {DefaultFont, HorizDir, 1}, {DefaultFont, VertDir, 3},
};

TEST_F(TextDrawing, DrawingAgainInTheBackgroundColourLeavesNoPixel) {
  const std::string texts[] = {"You have completed level", "Press ESC to Quit", "Mgj|[]_{}@ 1000 BONUS"};
  for (const Style& s : kStyles) {
    for (const std::string& text : texts) {
      Fill(Red);
      SetTextStyle(s.font, s.direction, s.size);
      Colour(Yellow);
      OutTextXY(37, 21, text);
      ASSERT_GT(InkNot(Red).count, 0) << "font " << s.font << ": " << text;
      Colour(Red);
      OutTextXY(37, 21, text);
      EXPECT_EQ(InkNot(Red).count, 0) << "font " << s.font << " dir " << s.direction << ": " << text;
    }
  }
}

TEST_F(TextDrawing, InkStaysInsideTheBoxWhoseTopLeftIsTheGivenPoint) {
  const std::string text = "Mgj|[]_{}Wq";
  for (const Style& s : kStyles) {
    Fill(Black);
    SetTextStyle(s.font, s.direction, s.size);
    const int length = TextWidth(text), thickness = TextHeight(text);
    const int w = s.direction == VertDir ? thickness : length, h = s.direction == VertDir ? length : thickness;
    m().graph.viewX1 = 20, m().graph.viewY1 = 10;  // text is placed relative to the viewport origin
    Colour(White);
    OutTextXY(80, 15, text);
    const Ink ink = InkNot(Black);
    SCOPED_TRACE(testing::Message() << "font " << s.font << " dir " << s.direction << " size " << s.size);
    EXPECT_GE(ink.minX, 100);
    EXPECT_GE(ink.minY, 25);
    EXPECT_LE(ink.maxX, 100 + w - 1);
    EXPECT_LE(ink.maxY, 25 + h - 1);
    // The box is the text's: the ink reaches close to both ends along the text.
    if (s.direction == VertDir) {
      EXPECT_LE(ink.minY - 25, h / 20 + 2);
      EXPECT_GE(ink.maxY - 25, h - h / 20 - 3);
    } else {
      EXPECT_LE(ink.minX - 100, w / 20 + 2);
      EXPECT_GE(ink.maxX - 100, w - w / 20 - 3);
    }
  }
}

TEST_F(TextDrawing, VerticalTextReadsUpwards) {
  // "I" and then blanks: read upwards, the I is at the bottom of the box and its blanks above it.
  for (int font : {TriplexFont, SmallFont, DefaultFont}) {
    Fill(Black);
    SetTextStyle(font, VertDir, 2);
    const std::string text = "I        ";
    const int length = TextWidth(text);
    Colour(White);
    OutTextXY(300, 40, text);
    const Ink ink = InkNot(Black);
    ASSERT_GT(ink.count, 0);
    EXPECT_GT(ink.minY, 40 + length * 3 / 4) << "font " << font;
    EXPECT_LE(ink.maxY, 40 + length - 1) << "font " << font;
    // The glyph lies on its side: it is longer across the screen than along it.
    EXPECT_GT(ink.maxX - ink.minX, ink.maxY - ink.minY) << "font " << font;
  }
}

TEST_F(TextDrawing, TextIgnoresTheXorWriteMode) {
  SetTextStyle(TriplexFont, HorizDir, 2);
  Fill(Blue);
  Colour(White);
  OutTextXY(100, 100, "CONGRATS");
  const std::vector<uint8_t> copied(m().framebuffer, m().framebuffer + sizeof m().framebuffer);

  Fill(Blue);
  m().graph.writeMode = WriteMode::Xor;
  OutTextXY(100, 100, "CONGRATS");
  OutTextXY(100, 100, "CONGRATS");  // in XOR this would restore the blue
  EXPECT_TRUE(std::equal(copied.begin(), copied.end(), m().framebuffer));
}

TEST_F(TextDrawing, DefaultFontSizeNDrawsEachDotAsAnNByNBlock) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  Fill(Black);
  Colour(White);
  OutTextXY(0, 0, "Z");
  bool dot[8][8];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) dot[y][x] = m().framebuffer[y * kScreenWidth + x] != Black;
  }
  for (int size : {2, 3, 10}) {
    SetTextStyle(DefaultFont, HorizDir, size);
    Fill(Black);
    OutTextXY(5, 7, "Z");
    for (int y = 0; y < 8 * size; ++y) {
      for (int x = 0; x < 8 * size; ++x) {
        ASSERT_EQ(m().framebuffer[(7 + y) * kScreenWidth + 5 + x] != Black, dot[y / size][x / size])
            << "size " << size << " at " << x << ", " << y;
      }
    }
    EXPECT_EQ(InkNot(Black).count, [&] {
      int n = 0;
      for (auto& row : dot) for (bool b : row) n += b;
      return n * size * size;
    }());
  }
}

TEST_F(TextDrawing, TextOffTheScreenIsClippedWithoutHarm) {
  const int far[] = {INT_MIN, -1000000, -300, 630, 345, 1000000, INT_MAX};
  const std::string text(300, 'W');
  for (const Style& s : kStyles) {
    SetTextStyle(s.font, s.direction, 10);
    for (int x : far) {
      for (int y : far) {
        Fill(Black);
        Colour(White);
        OutTextXY(x, y, text);
        const bool farOff = std::abs(int64_t{x}) >= 1000000 || std::abs(int64_t{y}) >= 1000000;
        if (farOff) {
          EXPECT_EQ(InkNot(Black).count, 0) << x << ", " << y;
        }
      }
    }
  }
  // Partly on the screen: the visible part is drawn, no further.
  SetTextStyle(TriplexFont, HorizDir, 4);
  Fill(Black);
  OutTextXY(600, 330, "WWWW");
  const Ink ink = InkNot(Black);
  EXPECT_GT(ink.count, 0);
  EXPECT_GE(ink.minX, 600);
  EXPECT_GE(ink.minY, 330);
}

TEST_F(TextDrawing, AClippingViewportKeepsTextInsideIt) {
  SetTextStyle(TriplexFont, HorizDir, 4);
  Fill(Black);
  m().graph.viewX1 = 100, m().graph.viewY1 = 100, m().graph.viewX2 = 140, m().graph.viewY2 = 115;
  m().graph.viewClip = true;
  Colour(White);
  OutTextXY(-10, -5, "HIGH SCORE");
  const Ink ink = InkNot(Black);
  EXPECT_GT(ink.count, 0);
  EXPECT_GE(ink.minX, 100);
  EXPECT_GE(ink.minY, 100);
  EXPECT_LE(ink.maxX, 140);
  EXPECT_LE(ink.maxY, 115);
}

}  // namespace
}  // namespace zelmor

// The text screen: the 8x14 glyphs of the frames and shadings that the text pictures are made of must
// join from cell to cell as on the PC, and the rendered screen must show each cell's glyph in its
// colours, with the blink bit and the underline cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/pc/console.h"
#include "platform/graphics/fonts.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen_render.h"

namespace zelmor {
namespace {

bool Lit(const uint8_t* glyph, int x, int y) { return (glyph[y] & (0x80 >> x)) != 0; }

// The arms of the box-drawing characters: 0 none, 1 single, 2 double.
struct BoxArms {
  uint8_t code;
  int up, down, left, right;
};

constexpr BoxArms kBoxArms[] = {
    {179, 1, 1, 0, 0},  // light vertical
    {180, 1, 1, 1, 0},  // light vertical and left
    {181, 1, 1, 2, 0},  // vertical single and left double
    {182, 2, 2, 1, 0},  // vertical double and left single
    {183, 0, 2, 1, 0},  // down double and left single
    {184, 0, 1, 2, 0},  // down single and left double
    {185, 2, 2, 2, 0},  // double vertical and left
    {186, 2, 2, 0, 0},  // double vertical
    {187, 0, 2, 2, 0},  // double down and left
    {188, 2, 0, 2, 0},  // double up and left
    {189, 2, 0, 1, 0},  // up double and left single
    {190, 1, 0, 2, 0},  // up single and left double
    {191, 0, 1, 1, 0},  // light down and left
    {192, 1, 0, 0, 1},  // light up and right
    {193, 1, 0, 1, 1},  // light up and horizontal
    {194, 0, 1, 1, 1},  // light down and horizontal
    {195, 1, 1, 0, 1},  // light vertical and right
    {196, 0, 0, 1, 1},  // light horizontal
    {197, 1, 1, 1, 1},  // light vertical and horizontal
    {198, 1, 1, 0, 2},  // vertical single and right double
    {199, 2, 2, 0, 1},  // vertical double and right single
    {200, 2, 0, 0, 2},  // double up and right
    {201, 0, 2, 0, 2},  // double down and right
    {202, 2, 0, 2, 2},  // double up and horizontal
    {203, 0, 2, 2, 2},  // double down and horizontal
    {204, 2, 2, 0, 2},  // double vertical and right
    {205, 0, 0, 2, 2},  // double horizontal
    {206, 2, 2, 2, 2},  // double vertical and horizontal
    {207, 1, 0, 2, 2},  // up single and horizontal double
    {208, 2, 0, 1, 1},  // up double and horizontal single
    {209, 0, 1, 2, 2},  // down single and horizontal double
    {210, 0, 2, 1, 1},  // down double and horizontal single
    {211, 2, 0, 0, 1},  // up double and right single
    {212, 1, 0, 0, 2},  // up single and right double
    {213, 0, 1, 0, 2},  // down single and right double
    {214, 0, 2, 0, 1},  // down double and right single
    {215, 2, 2, 1, 1},  // vertical double and horizontal single
    {216, 1, 1, 2, 2},  // vertical single and horizontal double
    {217, 1, 0, 1, 0},  // light up and left
    {218, 0, 1, 0, 1},  // light down and right
};

// The lit pixels of one edge of the cell: columns of the top or bottom row, rows of the left or right column.
enum Edge { Top, Bottom, Left, Right };
std::vector<int> EdgePixels(const uint8_t* glyph, Edge edge) {
  std::vector<int> lit;
  const int n = edge == Top || edge == Bottom ? kTextGlyphWidth : kTextGlyphHeight;
  for (int i = 0; i < n; ++i) {
    const bool on = edge == Top      ? Lit(glyph, i, 0)
                    : edge == Bottom ? Lit(glyph, i, kTextGlyphHeight - 1)
                    : edge == Left   ? Lit(glyph, 0, i)
                                     : Lit(glyph, kTextGlyphWidth - 1, i);
    if (on) lit.push_back(i);
  }
  return lit;
}

TEST(TextModeFont, BoxDrawingLinesReachTheCellEdgesAndJoinTheirNeighbours) {
  // Every arm of a given weight meets the edge at the same pixels, so any two characters whose arms face
  // each other join; where a character has no arm, its edge is dark.
  std::map<std::pair<Edge, int>, std::vector<int>> meets;
  for (const BoxArms& b : kBoxArms) {
    const uint8_t* glyph = TextModeGlyph(b.code);
    const std::pair<Edge, int> arms[] = {{Top, b.up}, {Bottom, b.down}, {Left, b.left}, {Right, b.right}};
    for (auto [edge, weight] : arms) {
      const std::vector<int> lit = EdgePixels(glyph, edge);
      SCOPED_TRACE(testing::Message() << "code " << int{b.code} << " edge " << edge);
      if (weight == 0) {
        EXPECT_TRUE(lit.empty());
        continue;
      }
      EXPECT_EQ(lit.size(), static_cast<size_t>(weight));
      // Opposite edges must agree too (top with bottom, left with right), so they share one key.
      const Edge axis = edge == Bottom ? Top : edge == Right ? Left : edge;
      auto [it, fresh] = meets.emplace(std::make_pair(axis, weight), lit);
      if (!fresh) {
        EXPECT_EQ(lit, it->second);
      }
    }
  }
}

TEST(TextModeFont, BlocksAndShadesFillTheirShareOfTheCell) {
  auto count = [](uint8_t code, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) n += Lit(TextModeGlyph(code), x, y);
    }
    return n;
  };
  const int w = kTextGlyphWidth, h = kTextGlyphHeight;
  EXPECT_EQ(count(219, 0, 0, w, h), w * h);  // full block
  EXPECT_EQ(count(220, 0, h / 2, w, h), w * h / 2);  // lower half
  EXPECT_EQ(count(220, 0, 0, w, h / 2), 0);
  EXPECT_EQ(count(223, 0, 0, w, h / 2), w * h / 2);  // upper half
  EXPECT_EQ(count(223, 0, h / 2, w, h), 0);
  EXPECT_EQ(count(221, 0, 0, w / 2, h), w * h / 2);  // left half
  EXPECT_EQ(count(221, w / 2, 0, w, h), 0);
  EXPECT_EQ(count(222, w / 2, 0, w, h), w * h / 2);  // right half
  EXPECT_EQ(count(222, 0, 0, w / 2, h), 0);
  // The shades, light to dark, cover every row of the cell.
  int previous = 0;
  for (int code : {176, 177, 178}) {
    const int lit = count(static_cast<uint8_t>(code), 0, 0, w, h);
    EXPECT_GT(lit, previous) << code;
    previous = lit;
    for (int y = 0; y < h; ++y) EXPECT_NE(TextModeGlyph(static_cast<uint8_t>(code))[y], 0) << code << " row " << y;
  }
  EXPECT_GT(count(254, 0, 0, w, h), 0);  // small square
  for (int code : {0, 32, 255}) EXPECT_EQ(count(static_cast<uint8_t>(code), 0, 0, w, h), 0) << code;
  // Every other code shows something, the picture characters of the control codes included.
  for (int code = 1; code < 255; ++code) {
    if (code != 32) {
      EXPECT_GT(count(static_cast<uint8_t>(code), 0, 0, w, h), 0) << code;
    }
  }
}

class ScreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    Machine& m = TheMachine();
    m.mode = DisplayMode::Text;
    for (int i = 0; i < kTextBufferBytes; i += 2) m.textBuffer[i] = ' ', m.textBuffer[i + 1] = 0x07;
  }

  void PutCell(int column, int row, uint8_t code, uint8_t attr) {
    uint8_t* cell = &TheMachine().textBuffer[((row - 1) * kTextColumns + column - 1) * 2];
    cell[0] = code, cell[1] = attr;
  }

  std::vector<uint8_t> Render(RenderOptions options) {
    std::vector<uint8_t> indices(kScreenWidth * kScreenHeight, 0xEE);
    RenderScreenIndices(TheMachine(), options, indices.data());
    return indices;
  }

  // Expects the cell at (column, row) to show `code` in fg on bg, with the cursor rows in fg if `cursor`.
  void ExpectCell(const std::vector<uint8_t>& px, int column, int row, uint8_t code, int fg, int bg,
                  bool cursor = false) {
    const uint8_t* glyph = TextModeGlyph(code);
    for (int y = 0; y < kTextGlyphHeight; ++y) {
      for (int x = 0; x < kTextGlyphWidth; ++x) {
        const bool on = Lit(glyph, x, y) || (cursor && y >= kTextGlyphHeight - 2);
        const int at = ((row - 1) * kTextGlyphHeight + y) * kScreenWidth + (column - 1) * kTextGlyphWidth + x;
        ASSERT_EQ(px[at], on ? fg : bg) << "cell " << column << "," << row << " pixel " << x << "," << y;
      }
    }
  }
};

TEST_F(ScreenRender, ACellShowsItsGlyphInItsColours) {
  PutCell(3, 2, 'A', 0x1E);    // yellow on blue
  PutCell(80, 25, 201, 0x4F);  // white frame corner on red, the last cell
  PutCell(1, 1, 'g', 0x7F);    // background bits 4-6: light grey
  const std::vector<uint8_t> px = Render({});
  ExpectCell(px, 3, 2, 'A', Yellow, Blue);
  ExpectCell(px, 80, 25, 201, White, Red);
  ExpectCell(px, 1, 1, 'g', White, LightGray);
  ExpectCell(px, 2, 1, ' ', LightGray, Black);

  // The window's pixels are the same picture through the palette.
  std::vector<uint32_t> rgb(kScreenWidth * kScreenHeight);
  RenderScreen(TheMachine(), {}, rgb.data());
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], kPalette[px[i]]) << i;
}

TEST_F(ScreenRender, TheBlinkBitHidesTheGlyphInTheOffPhase) {
  PutCell(10, 5, 'N', 0x80 | 0x2E);  // blinking yellow on green: bit 7 blinks, it is not a background bit
  PutCell(11, 5, 'N', 0x2E);
  RenderOptions on, off;
  off.blinkVisible = false;
  const std::vector<uint8_t> shown = Render(on), hidden = Render(off);
  ExpectCell(shown, 10, 5, 'N', Yellow, Green);
  ExpectCell(hidden, 10, 5, ' ', Yellow, Green);
  ExpectCell(hidden, 11, 5, 'N', Yellow, Green);  // a steady cell beside it stays
}

TEST_F(ScreenRender, TheCursorUnderlinesItsCellInTheCellsForeground) {
  PutCell(40, 12, 'x', 0x1F);
  TheMachine().cursorCol = 40, TheMachine().cursorRow = 12;
  RenderOptions options;
  options.cursorVisible = true;
  const std::vector<uint8_t> px = Render(options);
  ExpectCell(px, 40, 12, 'x', White, Blue, true);
  ExpectCell(px, 41, 12, ' ', LightGray, Black);
  options.cursorVisible = false;
  ExpectCell(Render(options), 40, 12, 'x', White, Blue, false);
}

TEST_F(ScreenRender, GraphicsModeShowsThePageThroughThePalette) {
  Machine& m = TheMachine();
  m.mode = DisplayMode::Graphics;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) m.framebuffer[i] = static_cast<uint8_t>((i * 7 + i / 640) & 15);
  std::vector<uint32_t> rgb(kScreenWidth * kScreenHeight);
  RenderScreen(m, {}, rgb.data());
  const std::vector<uint8_t> px = Render({});
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    ASSERT_EQ(px[i], m.framebuffer[i]);
    ASSERT_EQ(rgb[i], kPalette[m.framebuffer[i]]);
  }
}

}  // namespace
}  // namespace zelmor

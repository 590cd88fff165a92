// The five text pictures: the places and colours the screens rely on (the dialogs and the high-score
// table write over them), the common texture and shadows, and the rules the logos are drawn by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/media/png_writer.h"
#include "platform/pc/machine.h"
#include "shell/screens/text_screen_image.h"

namespace zelmor {
namespace {

// Checks the stored 80 by 25 character pictures cell by cell, reading them through At with rows
// and columns counted from 1. Tables list the fixed texts, uniform areas, named regions and boxes,
// and the tests walk these tables, so a change in a picture usually needs a matching change in a
// table. The text table serves twice: it says what must stand at a place, and InFixedText uses it
// to exempt those cells from the blank rules. The logos are tested by rules on neighbouring cells
// instead of by a stored copy. Only the PNG test touches shared state, the global machine.
constexpr uint8_t kShade = 0xB0;       // the light-shade texture character
constexpr uint8_t kTexture = 0x09;     // LightBlue on Black
constexpr uint8_t kShadow = 0x01;      // Blue on Black
// Character FFh looks like a space on the screen but is a different byte, so tests that accept it
// as a blank have to name it.
constexpr uint8_t kBlankFF = 0xFF;

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

// A cell is two bytes, character then attribute, and a row is 160 bytes. Row 14, column 30 is thus
// at 160 * 13 + 2 * 29 = 2138. Nothing is checked here: callers must keep to rows 1 to 25 and
// columns 1 to 80.
Cell At(const TextScreenImage& image, int row, int col) {
  const uint8_t* p = image.cells() + 160 * (row - 1) + 2 * (col - 1);
  return {p[0], p[1]};
}

// Texture and shadow share one character and differ only in colour, so both bytes have to be
// compared to tell them apart.
bool IsTexture(Cell c) { return c.ch == kShade && c.attr == kTexture; }
bool IsShadow(Cell c) { return c.ch == kShade && c.attr == kShadow; }

std::string Where(const char* image, int row, int col) {
  return std::string(image) + " row " + std::to_string(row) + " col " + std::to_string(col);
}

struct Picture {
  // The name labels failures and also becomes the file name in the PNG test.
  const char* name;
  const TextScreenImage* image;
};
const Picture kPictures[] = {{"TitleImage", &TitleImage},
                             {"SignInImage", &SignInImage},
                             {"RulesImage", &RulesImage},
                             {"FarewellImage", &FarewellImage},
                             {"HighScoreImage", &HighScoreImage}};

TEST(ScreenImages, HeaderDescribesEightyByTwentyFiveCells) {
  for (const Picture& p : kPictures) {
    const uint8_t* b = p.image->bytes;
    // The header's words are stored low byte first. The third is the size of the cells in bytes:
    // 80 * 25 * 2 = 4000, stored as A0h 0Fh.
    EXPECT_EQ(b[0] | b[1] << 8, 80) << p.name;
    EXPECT_EQ(b[2] | b[3] << 8, 25) << p.name;
    EXPECT_EQ(b[4] | b[5] << 8, 4000) << p.name;
  }
}

// The texts of the pictures, character for character, each with its colour.
struct FixedText {
  // This is only a label for messages; lookups compare the picture pointer below.
  const char* image;
  const TextScreenImage* picture;
  int row, col;
  const char* text;
  uint8_t attr;
};
// Blanks inside a text are compared like letters, in character and in colour, so spacing and
// spelling must match the picture exactly. Adding an entry also lifts the blank rule from its
// cells in the box tests. A text must end by column 80, since At would otherwise run on into the
// next row.
const FixedText kFixedTexts[] = {
    {"title", &TitleImage, 14, 30, "G A M E  O P T I O N S", 0x42},
    {"title", &TitleImage, 16, 17, "R", 0xCA},
    {"title", &TitleImage, 16, 21, "F O R  R U L E S / I N S T R U C T I O N S", 0x4A},
    {"title", &TitleImage, 18, 17, "S", 0xC1},
    {"title", &TitleImage, 18, 21, "T O  D I S P L A Y  H I G H  S C O R E S", 0x41},
    {"title", &TitleImage, 20, 17, "E S C", 0xC0},
    {"title", &TitleImage, 20, 25, "T O  L E A V E  T H E  G A M E", 0x40},
    {"title", &TitleImage, 22, 17, "S P A C E B A R", 0xC2},
    {"title", &TitleImage, 22, 34, "T O  S T A R T  G A M E", 0x42},
    {"title", &TitleImage, 24, 31, "                  ", 0x42},  // the version line's slot
    {"sign-in", &SignInImage, 6, 35, "S I G N  I N", 0x0F},
    {"sign-in", &SignInImage, 9, 21, "W H O   A R E  Y O U ?", 0x4F},
    {"sign-in", &SignInImage, 12, 17, "S P E E D  D E S I R E D ?", 0x4F},
    {"sign-in", &SignInImage, 15, 25, "S O U N D  Y / N ?", 0x4F},
    {"rules", &RulesImage, 2, 26, "R U L E S  O F  T H E  R O A D", 0x0F},
    {"rules", &RulesImage, 4, 36, "S P E E D", 0x42},
    {"rules", &RulesImage, 11, 37, "K E Y S", 0x42},
    {"rules", &RulesImage, 16, 33, "S C O R I N G", 0x42},
    {"rules", &RulesImage, 24, 13, "P R E S S I N G  E S C  A T   A N Y  T I M E  Q U I T S", 0x41},
    {"rules", &RulesImage, 5, 14, "You should  set this as you see  fit.   Your  skill at", 0x4F},
    {"rules", &RulesImage, 6, 14, "the game is your basic concern here.  There is a check", 0x4F},
    {"rules", &RulesImage, 7, 14, "that attempts  to adjust  the speed of the  sounds and", 0x4F},
    {"rules", &RulesImage, 8, 14, "graphics to match your CPU\xFFspeed.  Anyhow, the smaller", 0x4F},
    {"rules", &RulesImage, 9, 14, "the number you input,  the  faster the game  will  be.", 0x4F},
    {"rules", &RulesImage, 12, 14, "The cursor keys will control your direction. It is not", 0x4F},
    {"rules", &RulesImage, 13, 14, "neccesary to hold down the key.   You will continue in", 0x4F},
    {"rules", &RulesImage, 14, 14, "the same direction until another key is pressed.", 0x4F},
    {"rules", &RulesImage, 17, 14, "As long as you off the red area, you are safe. But the", 0x4F},
    {"rules", &RulesImage, 18, 14, "score is calculated on the amount of red area  you can", 0x4F},
    {"rules", &RulesImage, 19, 14, "get rid of.   If the lines hit  while on the red area,", 0x4F},
    {"rules", &RulesImage, 20, 14, "you will lose a life.  Lose all of your lives then you", 0x4F},
    {"rules", &RulesImage, 21, 14, "are French Toast.  You gain an additonal life and move", 0x4F},
    {"rules", &RulesImage, 22, 14, "to another level when you clear at least 50%.", 0x4F},
    {"farewell", &FarewellImage, 1, 26, "I", 0x0C},
    {"farewell", &FarewellImage, 1, 28, "hope", 0x0D},
    {"farewell", &FarewellImage, 1, 33, "you", 0x0E},
    {"farewell", &FarewellImage, 1, 37, "enjoyed", 0x01},
    {"farewell", &FarewellImage, 1, 45, "playing", 0x0A},
    {"farewell", &FarewellImage, 24, 30, "Press Any Key to Exit", 0x81},
};

TEST(ScreenImages, FixedTextsStandAtTheirPlacesInTheirColours) {
  for (const FixedText& t : kFixedTexts) {
    const int length = static_cast<int>(std::strlen(t.text));
    for (int i = 0; i < length; ++i) {
      const Cell c = At(*t.picture, t.row, t.col + i);
      // The cast matters for bytes above 7Fh: where char is signed, the FFh in the rules text
      // would be -1 and never equal the cell's 255.
      EXPECT_EQ(c.ch, static_cast<uint8_t>(t.text[i])) << Where(t.image, t.row, t.col + i) << " in " << t.text;
      EXPECT_EQ(c.attr, t.attr) << Where(t.image, t.row, t.col + i) << " in " << t.text;
    }
  }
}

// Rectangles that hold one character in one attribute throughout (ch < 0: any character).
struct Uniform {
  const char* image;
  const TextScreenImage* picture;
  // Both corners belong to the rectangle, so columns 73 to 74 are two cells wide.
  int row1, col1, row2, col2;
  // An int rather than a byte, because each of the 256 byte values is a possible character and
  // "any" needs a value outside them.
  int ch;
  uint8_t attr;
};
const Uniform kUniform[] = {
    // Shadows of the boxes, as wide as the picture's shadow offset; the title's credits row covers the
    // bottom shadow of the menu box.
    {"title", &TitleImage, 15, 73, 25, 74, kShade, kShadow},
    {"sign-in", &SignInImage, 7, 73, 17, 74, kShade, kShadow},
    {"sign-in", &SignInImage, 18, 10, 18, 74, kShade, kShadow},
    {"rules", &RulesImage, 3, 73, 24, 76, kShade, kShadow},
    {"rules", &RulesImage, 25, 12, 25, 76, kShade, kShadow},
    {"high scores", &HighScoreImage, 11, 76, 24, 77, kShade, kShadow},
    {"high scores", &HighScoreImage, 25, 8, 25, 77, kShade, kShadow},
    // The dark cells around the title's byline.
    {"title", &TitleImage, 1, 33, 1, 33, kShade, 0x00},
    {"title", &TitleImage, 25, 8, 25, 72, -1, 0x0F},
    // The empty panel of the high-score table (names at column 20, scores at 55, prompts on rows 24-25).
    {"high scores", &HighScoreImage, 10, 5, 24, 75, ' ', 0x1F},
    // The answer places of the sign-in form stay blank.
    {"sign-in", &SignInImage, 9, 43, 9, 72, ' ', 0x4F},
    {"sign-in", &SignInImage, 12, 43, 12, 72, ' ', 0x4F},
    {"sign-in", &SignInImage, 15, 43, 15, 72, ' ', 0x4F},
    // The farewell paragraph, its two blinking names and the signature.
    {"farewell", &FarewellImage, 11, 5, 11, 77, -1, 0x1F},
    {"farewell", &FarewellImage, 12, 5, 12, 8, -1, 0x1F},
    {"farewell", &FarewellImage, 12, 9, 12, 23, -1, 0x9C},
    {"farewell", &FarewellImage, 12, 24, 12, 65, -1, 0x1F},
    {"farewell", &FarewellImage, 12, 66, 12, 77, -1, 0x9E},
    {"farewell", &FarewellImage, 13, 5, 18, 77, -1, 0x1F},
    {"farewell", &FarewellImage, 20, 35, 22, 48, -1, 0x0F},
};

TEST(ScreenImages, UniformAreasHoldTheirCharacterAndColour) {
  for (const Uniform& u : kUniform) {
    for (int r = u.row1; r <= u.row2; ++r) {
      for (int c = u.col1; c <= u.col2; ++c) {
        const Cell cell = At(*u.picture, r, c);
        // Areas with free text have only their colour checked, so their wording can change without
        // touching this test.
        if (u.ch >= 0) {
          EXPECT_EQ(cell.ch, u.ch) << Where(u.image, r, c);
        }
        EXPECT_EQ(cell.attr, u.attr) << Where(u.image, r, c);
      }
    }
  }
}

// The areas each picture names; every other cell is the background (texture, or blank on black on the
// farewell screen).
struct Area {
  // Both ends are included, as in the other rectangles here.
  int row1, col1, row2, col2;
};
struct Layout {
  const char* image;
  const TextScreenImage* picture;
  std::vector<Area> areas;
};
// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A logo's area includes its shadow: the high-score letters fill rows 2 to 7 and
// columns 10 to 68, and the area reaches one row and two columns further, to row 8 and column 70.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"title", &TitleImage, {{1, 33, 1, 47}, {3, 4, 11, 77}, {13, 9, 13, 72}, {14, 8, 24, 72}, {15, 73, 25, 74},
                              {25, 8, 25, 72}}},
      {"sign-in", &SignInImage, {{6, 8, 17, 72}, {7, 73, 17, 74}, {18, 10, 18, 74}}},
      {"rules", &RulesImage, {{2, 8, 24, 72}, {3, 73, 24, 76}, {25, 12, 25, 76}}},
      {"high scores", &HighScoreImage, {{2, 10, 8, 70}, {10, 5, 24, 75}, {11, 76, 24, 77}, {25, 8, 25, 77}}},
      {"farewell", &FarewellImage, {{1, 26, 1, 51}, {3, 4, 8, 75}, {11, 5, 18, 77}, {20, 35, 22, 48},
                                    {24, 30, 24, 50}}},
  };
  return layouts;
}

// Areas may overlap, so the first one that holds the cell settles it.
bool Named(const Layout& layout, int row, int col) {
  for (const Area& a : layout.areas) {
    if (row >= a.row1 && row <= a.row2 && col >= a.col1 && col <= a.col2) return true;
  }
  return false;
}

TEST(ScreenImages, EveryOtherCellIsTheBackground) {
  for (const Layout& layout : Layouts()) {
    const bool farewell = layout.picture == &FarewellImage;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        // Named cells are passed over without a check. An area drawn too large would therefore
        // hide stray cells from this test.
        if (Named(layout, r, c)) continue;
        const Cell cell = At(*layout.picture, r, c);
        if (farewell) {
          // A space shows no foreground, so its low four bits may be anything. The high four must
          // be 0, which means a black background and no blinking.
          EXPECT_TRUE(cell.ch == ' ' && (cell.attr & 0xF0) == 0) << Where(layout.image, r, c);
        } else {
          EXPECT_TRUE(IsTexture(cell)) << Where(layout.image, r, c);
        }
      }
    }
  }
}

// Boxes whose blank cells show only their background colour: everything but their texts is blank.
struct Box {
  const char* image;
  const TextScreenImage* picture;
  int row1, col1, row2, col2;
  // Compared after masking with 70h, which drops the foreground and bit 7. The title's key letters
  // with CAh and their descriptions with 4Ah both give 40h.
  uint8_t background;  // attribute bits 4-6
};
// Only the heading row of the rules is listed. The rows below it mix blanks with full blocks,
// which this blank rule would reject, and have a test of their own.
const Box kBoxes[] = {
    {"title", &TitleImage, 14, 8, 24, 72, 0x40},
    {"sign-in", &SignInImage, 7, 8, 17, 72, 0x40},
    {"sign-in", &SignInImage, 6, 8, 6, 72, 0x00},
    {"rules", &RulesImage, 2, 8, 2, 72, 0x00},
};

// The end column is not included: "K E Y S" starts at column 37 and has seven characters, so it
// covers 37 to 43. The blanks between the letters count as part of the text.
bool InFixedText(const TextScreenImage* picture, int row, int col) {
  for (const FixedText& t : kFixedTexts) {
    const int length = static_cast<int>(std::strlen(t.text));
    if (t.picture == picture && t.row == row && col >= t.col && col < t.col + length) return true;
  }
  return false;
}

TEST(ScreenImages, BoxesAreBlankOnTheirBackgroundOutsideTheirTexts) {
  for (const Box& b : kBoxes) {
    for (int r = b.row1; r <= b.row2; ++r) {
      for (int c = b.col1; c <= b.col2; ++c) {
        const Cell cell = At(*b.picture, r, c);
        // The background is checked under the texts too; only the character rule below exempts
        // them.
        EXPECT_EQ(cell.attr & 0x70, b.background) << Where(b.image, r, c);
        if (!InFixedText(b.picture, r, c)) {
          EXPECT_EQ(cell.ch, ' ') << Where(b.image, r, c);
        }
      }
    }
  }
}

TEST(ScreenImages, RulesBoxLooksRedEverywhereOutsideItsTexts) {
  // Blanks on Red and full blocks in Red on Black look the same; the blocks lie in ragged runs along the
  // margins and in the rows between the sections.
  const int blockRows[] = {4, 10, 15, 23};
  // Starts at row 3 because row 2 is the heading on black, which the box test covers.
  for (int r = 3; r <= 24; ++r) {
    int blocks = 0;
    for (int c = 8; c <= 72; ++c) {
      if (InFixedText(&RulesImage, r, c)) continue;
      const Cell cell = At(RulesImage, r, c);
      // The two forms get their red from different halves of the attribute: a blank shows its
      // background, 4 in the high bits, and a full block DBh covers the cell with its foreground,
      // 4 in the low bits.
      const bool blank = cell.ch == ' ' && (cell.attr & 0xF0) == 0x40;
      const bool block = cell.ch == 0xDB && cell.attr == 0x04;
      EXPECT_TRUE(blank || block) << Where("rules", r, c);
      if (!block) continue;
      ++blocks;
      // The margins are columns 8 to 13 and 69 to 72. Between them a block is accepted only in one
      // of the four listed rows.
      const bool margin = c < 14 || c > 68;
      const bool blockRow = std::find(std::begin(blockRows), std::end(blockRows), r) != std::end(blockRows);
      EXPECT_TRUE(margin || blockRow) << Where("rules", r, c);
    }
    // Each listed row must hold at least one block, so a row that loses all of its blocks has to
    // leave the list. Other rows may have none.
    if (std::find(std::begin(blockRows), std::end(blockRows), r) != std::end(blockRows)) {
      EXPECT_GT(blocks, 0) << "rules row " << r;
    }
  }
}

TEST(ScreenImages, TitleBylineAndTaglineShowLettersOnBlackCells) {
  struct Row {
    int row, col1, col2;
  };
  // The byline starts at 34 here because the dark cell at column 33 has its own entry among the
  // uniform areas.
  for (Row line : {Row{1, 34, 47}, Row{13, 9, 72}}) {
    int letters = 0;
    for (int c = line.col1; c <= line.col2; ++c) {
      const Cell cell = At(TitleImage, line.row, c);
      const bool dark = cell.ch == kShade && cell.attr == 0x00;
      // A letter is any printable ASCII character other than the space, in White on Black. A plain
      // space fails: gaps must be the shade character in black on black.
      const bool letter = cell.ch > ' ' && cell.ch < 0x7F && cell.attr == 0x0F;
      EXPECT_TRUE(dark || letter) << Where("title", line.row, c);
      // The bool adds 1 or 0. The count keeps a row of nothing but dark cells from passing.
      letters += letter;
    }
    EXPECT_GT(letters, 0) << "title row " << line.row;
  }
  // The byline is two words: exactly one dark cell between its letters.
  int gaps = 0;
  for (int c = 34; c <= 47; ++c) gaps += At(TitleImage, 1, c).ch == kShade;
  EXPECT_EQ(gaps, 1);
  // With letters at both ends, the single gap must lie between two words. Without these checks a
  // dark cell at column 34 or 47 could be the one counted, leaving just one word.
  EXPECT_NE(At(TitleImage, 1, 34).ch, kShade);
  EXPECT_NE(At(TitleImage, 1, 47).ch, kShade);
}

// Logos of box-drawing outlines: which neighbours each outline character reaches (up, right, down, left).
struct Arms {
  uint8_t ch;
  bool up, right, down, left;
};
// D6h, for example, is an upper left corner: it reaches right and down. The two sets differ in
// their vertical strokes and corners but share C4h as the horizontal. ArmsOf reads exactly six
// entries, so each set must keep that length.
const Arms kDoubleVertical[] = {{0xD6, false, true, true, false}, {0xB7, false, false, true, true},
                                {0xD3, true, true, false, false}, {0xBD, true, false, false, true},
                                {0xC4, false, true, false, true}, {0xBA, true, false, true, false}};
const Arms kSingle[] = {{0xDA, false, true, true, false}, {0xBF, false, false, true, true},
                        {0xC0, true, true, false, false}, {0xD9, true, false, false, true},
                        {0xC4, false, true, false, true}, {0xB3, true, false, true, false}};

struct OutlineLogo {
  const char* image;
  const TextScreenImage* picture;
  // The shadow is not included; the tests add its offset themselves.
  int row1, col1, row2, col2;  // the letters
  uint8_t attr;
  // A bare pointer carries no length, so it must point to a set of six.
  const Arms* arms;
  bool blankFF;  // insides may also be FFh blanks
};
const OutlineLogo kOutlineLogos[] = {
    {"title", &TitleImage, 3, 4, 10, 75, 0x94, kDoubleVertical, false},
    {"high scores", &HighScoreImage, 2, 10, 7, 68, 0x1F, kSingle, true},
};

// Blanks, shade characters and outline characters from the other set give null, which the caller
// takes as a neighbour that reaches nowhere.
const Arms* ArmsOf(const OutlineLogo& logo, uint8_t ch) {
  for (int i = 0; i < 6; ++i) {
    if (logo.arms[i].ch == ch) return &logo.arms[i];
  }
  return nullptr;
}

TEST(ScreenImages, OutlineLogosAreClosedOutlinesAroundBlankBands) {
  for (const OutlineLogo& logo : kOutlineLogos) {
    // Any character other than the shade counts as part of a letter, blanks inside the strokes
    // included. Places off the screen count as no letter, and the range is tested first so that At
    // is not called for them.
    auto letter = [&](int r, int c) { return r >= 1 && r <= 25 && c >= 1 && c <= 80 && At(*logo.picture, r, c).ch != kShade; };
    auto arms = [&](int r, int c) -> const Arms* { return letter(r, c) ? ArmsOf(logo, At(*logo.picture, r, c).ch) : nullptr; };
    int outline = 0;
    // The walk goes beyond the letters by one row above and below, one column to the left and two
    // to the right, where the shadow falls. At is called there without a range check, so a logo
    // must keep that distance from the screen's edges.
    for (int r = logo.row1 - 1; r <= logo.row2 + 1; ++r) {
      for (int c = logo.col1 - 1; c <= logo.col2 + 2; ++c) {
        const Cell cell = At(*logo.picture, r, c);
        const bool inside = r >= logo.row1 && r <= logo.row2 && c >= logo.col1 && c <= logo.col2;
        if (!letter(r, c)) {
          EXPECT_TRUE(IsTexture(cell) || IsShadow(cell)) << Where(logo.image, r, c);
          continue;
        }
        // A failed assertion leaves the whole test, so the remaining logos are not checked after
        // it.
        ASSERT_TRUE(inside) << Where(logo.image, r, c) << ": letter outside the logo's place";
        EXPECT_EQ(cell.attr, logo.attr) << Where(logo.image, r, c);
        // FFh is accepted only for the logo that allows it; in the title's it goes on to the
        // outline lookup and fails there.
        if (cell.ch == ' ' || (logo.blankFF && cell.ch == kBlankFF)) {
          // A blank belongs to a band: the outline surrounds it on all sides.
          EXPECT_TRUE(letter(r - 1, c) && letter(r + 1, c) && letter(r, c - 1) && letter(r, c + 1))
              << Where(logo.image, r, c) << ": blank on the edge of a letter";
          continue;
        }
        const Arms* a = ArmsOf(logo, cell.ch);
        // Must stop the test here, since the comparisons below read through the pointer. The
        // braces turn the byte into an int so that the message shows its number instead of a raw
        // character.
        ASSERT_NE(a, nullptr) << Where(logo.image, r, c) << ": character " << int{cell.ch};
        ++outline;
        // Each arm meets the matching arm of its neighbour, and no neighbour reaches in where there is none.
        const Arms* up = arms(r - 1, c);
        const Arms* down = arms(r + 1, c);
        const Arms* left = arms(r, c - 1);
        const Arms* right = arms(r, c + 1);
        // Equality tests both directions at once. A DAh corner reaches right, so its right
        // neighbour must be C4h, BFh or D9h, which reach left; it does not reach up, so the cell
        // above must not reach down. A broken line and a line running into a corner from outside
        // both fail.
        EXPECT_EQ(a->up, up != nullptr && up->down) << Where(logo.image, r, c) << " up";
        EXPECT_EQ(a->down, down != nullptr && down->up) << Where(logo.image, r, c) << " down";
        EXPECT_EQ(a->left, left != nullptr && left->right) << Where(logo.image, r, c) << " left";
        EXPECT_EQ(a->right, right != nullptr && right->left) << Where(logo.image, r, c) << " right";
      }
    }
    // Guards against a place with no outline at all, where the loop would have had nothing to
    // compare.
    EXPECT_GT(outline, 0) << logo.image;
    // The letters fill the logo's rows from the first to the last.
    for (int r : {logo.row1, logo.row2}) {
      bool any = false;
      for (int c = logo.col1; c <= logo.col2; ++c) any = any || letter(r, c);
      EXPECT_TRUE(any) << logo.image << " row " << r;
    }
    // The first column may begin one row late, so a letter in either of the top two rows is
    // enough.
    EXPECT_TRUE(letter(logo.row1, logo.col1) || letter(logo.row1 + 1, logo.col1)) << logo.image;
  }
}

TEST(ScreenImages, LogosCastShadowsOneRowDownTwoColumnsRight) {
  for (const OutlineLogo& logo : kOutlineLogos) {
    auto letter = [&](int r, int c) { return At(*logo.picture, r, c).ch != kShade; };
    // Covers the letters and the strip their shadow can reach, one row and two columns further.
    for (int r = logo.row1; r <= logo.row2 + 1; ++r) {
      for (int c = logo.col1; c <= logo.col2 + 2; ++c) {
        // Letters lie over shadows, so a letter cell is skipped even when another letter would
        // shade it.
        if (letter(r, c)) continue;
        // Looks back from the cell to the one that would shade it: title row 11, column 77 is in
        // shadow exactly when row 10, column 75 holds a letter. The limits come first, so that
        // characters outside the logo's place cast nothing.
        const bool shaded = r - 1 >= logo.row1 && r - 1 <= logo.row2 && c - 2 >= logo.col1 && c - 2 <= logo.col2 &&
                            letter(r - 1, c - 2);
        EXPECT_EQ(IsShadow(At(*logo.picture, r, c)), shaded) << Where(logo.image, r, c);
        // Checked separately from the shadow, because a shade character in a third colour would be
        // neither and must fail as well.
        EXPECT_EQ(IsTexture(At(*logo.picture, r, c)), !shaded) << Where(logo.image, r, c);
      }
    }
  }
}

TEST(ScreenImages, FarewellLogoIsHalfBlocksInTwoShadesOfOneHue) {
  int halfBlocks = 0, twoShades = 0;
  for (int r = 3; r <= 8; ++r) {
    for (int c = 4; c <= 75; ++c) {
      const Cell cell = At(FarewellImage, r, c);
      if (cell.ch == ' ') {
        // A space shows only its background, which must be black; its foreground is left free.
        EXPECT_EQ(cell.attr & 0x70, 0) << Where("farewell", r, c);
        continue;
      }
      // The half blocks DFh and DCh show the foreground in one half of the cell and the background
      // in the other, so one cell can carry both shades.
      ASSERT_TRUE(cell.ch == 0xDF || cell.ch == 0xDC) << Where("farewell", r, c);
      ++halfBlocks;
      const int fg = cell.attr & 0x0F;
      // Three bits only: bit 7 is blinking and is tested by itself on the next line.
      const int bg = (cell.attr >> 4) & 0x07;
      EXPECT_EQ(cell.attr & 0x80, 0) << Where("farewell", r, c);
      EXPECT_NE(fg, 0) << Where("farewell", r, c);
      // A cell pairs a light colour with the dark one of its hue, or stands on black at a letter's edge.
      EXPECT_TRUE(bg == 0 || fg == bg + 8) << Where("farewell", r, c);
      // The test for a non-black background is needed here because colour 8 on black also
      // satisfies fg == bg + 8, though it has only one visible shade. An attribute of 4Ch counts:
      // foreground 12 is background 4 plus 8.
      twoShades += bg != 0 && fg == bg + 8;
    }
  }
  // Asks for strictly more than half, which also fails when there are no half blocks at all, since
  // 0 is not greater than 0.
  EXPECT_GT(twoShades * 2, halfBlocks) << "most cells use two shades of one hue";
  // The step of 71 visits just columns 4 and 75, the first and the last.
  for (int c = 4; c <= 75; c += 71) {  // the logo spans its columns
    bool any = false;
    for (int r = 3; r <= 8; ++r) any = any || At(FarewellImage, r, c).ch != ' ';
    EXPECT_TRUE(any) << "farewell col " << c;
  }
}

// Writes each picture as the monitor would show it, for looking at the art:
//   ZELMOR_SCREENS_PNG_DIR=/tmp/screens ./zelmor_screens_tests --gtest_filter=*Png*
TEST(ScreenImages, PngOfEachPictureWhenAsked) {
  const char* dir = std::getenv("ZELMOR_SCREENS_PNG_DIR");
  if (dir == nullptr) GTEST_SKIP() << "set ZELMOR_SCREENS_PNG_DIR to write the pictures as PNG files";
  for (const Picture& p : kPictures) {
    // The machine is global, so it is reset before each picture to keep the state of an earlier
    // one out of the image.
    ResetMachine();
    // The copy takes kTextBufferBytes from the picture, so the picture's cells must be at least
    // that long.
    std::memcpy(TheMachine().textBuffer, p.image->cells(), kTextBufferBytes);
    // The directory is used as given and the file is named after the picture, as in
    // TitleImage.png. A failed write is reported and the next picture is still tried.
    EXPECT_TRUE(WriteScreenPng(std::string(dir) + "/" + p.name + ".png", TheMachine())) << p.name;
  }
}

}  // namespace
}  // namespace zelmor

// Text in the graphics mode: the four stroked fonts and the 8x8 DefaultFont, and the glyphs of the text
// screen. A stroked glyph is scaled from Hershey units to pixels by the font's size-4 scale times the size
// factor, every point rounded down from the text's own origin, so the same text at the same place always
// covers the same pixels: drawing it again in the background colour leaves nothing behind.
#include "platform/graphics/fonts.h"

#include <cstdint>
#include <utility>

#include "platform/fonts/font_tables.h"
#include "platform/graphics/graph.h"
#include "platform/pc/machine.h"
#include "platform/graphics/raster.h"

namespace zelmor {

// A registered font: its number for SetTextStyle, its strokes and its size-4 scale in pixels per Hershey
// unit (scaleNum / scaleDen). Triplex at 0.84 and Small at 0.325 are what the status bar, the panels and
// the level messages need: every text of the game stays on its band or panel with its shadow, the
// bottom row of the status bar (Small 5 at y 335, shadow one lower) ending on the screen's last row.
struct BgiFont {
  int id;
  const StrokeFontData* strokes;
  int scaleNum;
  int scaleDen;
};

const BgiFont TriplexFontData{TriplexFont, &kTriplexStrokes, 21, 25};
const BgiFont SmallFontData{SmallFont, &kSmallStrokes, 13, 40};
const BgiFont SansSerifFontData{SansSerifFont, &kSansSerifStrokes, 21, 25};
const BgiFont GothicFontData{GothicFont, &kGothicStrokes, 21, 25};

int RegisterBGIfont(const BgiFont* font) { return font == nullptr ? grInvalidFont : font->id; }

const uint8_t* TextModeGlyph(uint8_t code) { return kTextModeFont8x14[code]; }
const uint8_t* DefaultFontGlyph(uint8_t code) { return kDefaultFont8x8[code]; }

namespace {

constexpr int kMinSize = 1, kMaxSize = 10;
constexpr int kBitmapCell = 8;

// Sizes 1 to 10 scale the size-4 glyphs by these factors.
struct Ratio {
  int num, den;
};
constexpr Ratio kSizeFactor[kMaxSize + 1] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                             {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

const BgiFont* StrokedFont(int font) {
  switch (font) {
    case TriplexFont: return &TriplexFontData;
    case SmallFont: return &SmallFontData;
    case SansSerifFont: return &SansSerifFontData;
    case GothicFont: return &GothicFontData;
    default: return nullptr;
  }
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

__extension__ typedef unsigned __int128 WideUnsigned;

// What the current text style draws with.
struct Style {
  const StrokeFontData* strokes = nullptr;  // null: DefaultFont
  int64_t num = 1, den = 1;                 // pixels per Hershey unit
  uint64_t inverse = 0;                     // 2^64 / den, rounded up, for a division without a divide
  int size = 1;
  bool vertical = false;

  // floor(units * num / den), as FloorDiv gives it. Each point of a stroked glyph takes two: for the
  // glyphs' small numbers, a multiply by the inverse instead of a 64-bit division. That is exact while
  // n and the inverse's error (at most den) multiply to less than 2^64, so below 2^32 for every den.
  int64_t Pixels(int64_t units) const {
    constexpr int64_t kExactBelow = int64_t{1} << 31;
    const int64_t n = units * num;
    if (den == 1) return n;
    if (n >= 0 && n < kExactBelow) return Quotient(static_cast<uint64_t>(n));
    // floor(n / den) = -ceil(-n / den) = -floor((-n + den - 1) / den)
    if (n < 0 && n > -kExactBelow) return -Quotient(static_cast<uint64_t>(-n + den - 1));
    return FloorDiv(n, den);
  }
  int64_t Quotient(uint64_t n) const {
    return static_cast<int64_t>((static_cast<WideUnsigned>(n) * inverse) >> 64);
  }
};

Style CurrentStyle(const GraphState& g) {
  Style s;
  s.size = g.charSize < kMinSize ? kMinSize : (g.charSize > kMaxSize ? kMaxSize : g.charSize);
  s.vertical = g.direction == VertDir;
  if (const BgiFont* f = StrokedFont(g.font)) {
    s.strokes = f->strokes;
    s.num = int64_t{f->scaleNum} * kSizeFactor[s.size].num;
    s.den = int64_t{f->scaleDen} * kSizeFactor[s.size].den;
    if (s.den > 1) s.inverse = ~uint64_t{0} / static_cast<uint64_t>(s.den) + 1;
  }
  return s;
}

const StrokeGlyph* GlyphOf(const StrokeFontData& font, uint8_t code) {
  if (code < font.firstCode || code >= font.firstCode + font.glyphCount) return nullptr;
  return &font.glyphs[code - font.firstCode];
}

int64_t AdvanceUnits(const StrokeFontData& font, std::string_view text) {
  int64_t units = 0;
  for (char ch : text) {
    if (const StrokeGlyph* glyph = GlyphOf(font, static_cast<uint8_t>(ch))) units += glyph->right - glyph->left;
  }
  return units;
}

// The text's box along and across its reading direction, in pixels (both ends of the span counted).
int64_t BoxLength(const Style& s, std::string_view text) {
  if (s.strokes == nullptr) return int64_t{kBitmapCell} * s.size * static_cast<int64_t>(text.size());
  const int64_t units = AdvanceUnits(*s.strokes, text);
  return units == 0 ? 0 : FloorDiv(units * s.num, s.den) + 1;
}

int64_t BoxThickness(const Style& s) {
  if (s.strokes == nullptr) return int64_t{kBitmapCell} * s.size;
  return FloorDiv(int64_t{s.strokes->bottom - s.strokes->top} * s.num, s.den) + 1;
}

// Where the pixels go: the screen, narrowed to the viewport when it clips; and the turn of VertDir text,
// which maps a point (along, across) of the upright text's box onto the screen.
struct Canvas {
  Machine& m;
  int colour;
  int clipX1, clipY1, clipX2, clipY2;
  int64_t originX, originY;
  bool vertical;
  int64_t length;  // the box's length along the text

  int64_t ScreenX(int64_t along, int64_t across) const { return vertical ? originX + across : originX + along; }
  int64_t ScreenY(int64_t along, int64_t across) const {
    return vertical ? originY + (length - 1 - along) : originY + across;
  }

  // Whether any of the upright box [a1, a2] x [c1, c2] lands inside the clip rectangle.
  bool Touches(int64_t a1, int64_t c1, int64_t a2, int64_t c2) const {
    int64_t x1 = ScreenX(a1, c1), x2 = ScreenX(a2, c2), y1 = ScreenY(a1, c1), y2 = ScreenY(a2, c2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x2 >= clipX1 && x1 <= clipX2 && y2 >= clipY1 && y1 <= clipY2;
  }

  void Plot(int x, int y) const {
    if (x < clipX1 || x > clipX2 || y < clipY1 || y > clipY2) return;
    PlotPixel(m, x, y, colour);  // text is always copied, whatever the write mode of lines
  }

  // A 1-pixel Bresenham line, both ends included, in screen coordinates.
  void Line(int x1, int y1, int x2, int y2) const {
    const int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    const int dy = y2 > y1 ? y1 - y2 : y2 - y1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Plot(x1, y1);
      if (x1 == x2 && y1 == y2) return;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
};

Canvas MakeCanvas(Machine& m, const Style& s, int x, int y, int64_t length) {
  const GraphState& g = m.graph;
  Canvas c{m, g.color, 0, 0, kScreenWidth - 1, kScreenHeight - 1,
           int64_t{g.viewX1} + x, int64_t{g.viewY1} + y, s.vertical, length};
  if (g.viewClip) {
    if (g.viewX1 > c.clipX1) c.clipX1 = g.viewX1;
    if (g.viewY1 > c.clipY1) c.clipY1 = g.viewY1;
    if (g.viewX2 < c.clipX2) c.clipX2 = g.viewX2;
    if (g.viewY2 < c.clipY2) c.clipY2 = g.viewY2;
  }
  return c;
}

void DrawStrokedText(const Canvas& c, const Style& s, std::string_view text) {
  const StrokeFontData& font = *s.strokes;
  const int64_t thickness = BoxThickness(s);
  int64_t pen = 0;  // Hershey units from the box's left edge to the current glyph's left bound
  for (char ch : text) {
    const StrokeGlyph* glyph = GlyphOf(font, static_cast<uint8_t>(ch));
    if (glyph == nullptr) continue;
    const int64_t left = pen - glyph->left;  // the glyph's x = 0, in units from the box's edge
    const int64_t a1 = FloorDiv((pen - 4) * s.num, s.den);
    const int64_t a2 = FloorDiv((pen + glyph->right - glyph->left + 4) * s.num, s.den);
    pen += glyph->right - glyph->left;
    // Glyphs wholly off the clip rectangle are skipped, which also keeps the coordinates below in range.
    if (!c.Touches(a1, 0, a2, thickness - 1)) continue;
    const int8_t* p = font.points + 2 * glyph->first;
    bool penDown = false;
    int lastX = 0, lastY = 0;
    for (int i = 0; i < glyph->count; ++i, p += 2) {
      if (p[0] == kPenUp) {
        penDown = false;
        continue;
      }
      const int64_t along = s.Pixels(left + p[0]);
      const int64_t across = s.Pixels(int64_t{p[1] - font.top});
      const int x = static_cast<int>(c.ScreenX(along, across));
      const int y = static_cast<int>(c.ScreenY(along, across));
      if (penDown) {
        c.Line(lastX, lastY, x, y);
      } else if (i + 1 == glyph->count || p[2] == kPenUp) {
        c.Plot(x, y);  // a stroke of one point is a dot
      }
      lastX = x;
      lastY = y;
      penDown = true;
    }
  }
}

void DrawBitmapText(const Canvas& c, const Style& s, std::string_view text) {
  const int n = s.size;
  const int64_t cell = int64_t{kBitmapCell} * n;
  int64_t along0 = 0;
  for (char ch : text) {
    const int64_t start = along0;
    along0 += cell;
    if (!c.Touches(start, 0, start + cell - 1, cell - 1)) continue;
    const uint8_t* rows = kDefaultFont8x8[static_cast<uint8_t>(ch)];
    for (int row = 0; row < kBitmapCell; ++row) {
      for (int col = 0; col < kBitmapCell; ++col) {
        if ((rows[row] & (0x80 >> col)) == 0) continue;
        for (int i = 0; i < n; ++i) {
          for (int j = 0; j < n; ++j) {
            const int64_t along = start + col * n + i, across = int64_t{row} * n + j;
            c.Plot(static_cast<int>(c.ScreenX(along, across)), static_cast<int>(c.ScreenY(along, across)));
          }
        }
      }
    }
  }
}

int Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

}  // namespace

// TextWidth is the text's length along its reading direction and TextHeight its thickness across it, in
// either direction; both count the pixels of the box, so (x, y) + size - 1 is its far corner.
void SetTextStyle(int font, int direction, int size) {
  GraphState& g = TheMachine().graph;
  g.font = StrokedFont(font) != nullptr ? font : DefaultFont;
  g.direction = direction == VertDir ? VertDir : HorizDir;
  g.charSize = size < kMinSize ? kMinSize : (size > kMaxSize ? kMaxSize : size);
}

void OutTextXY(int x, int y, std::string_view text) {
  Machine& m = TheMachine();
  const Style s = CurrentStyle(m.graph);
  const int64_t length = BoxLength(s, text);
  if (length == 0) return;
  const Canvas c = MakeCanvas(m, s, x, y, length);
  if (s.strokes != nullptr) {
    DrawStrokedText(c, s, text);
  } else {
    DrawBitmapText(c, s, text);
  }
}

int TextWidth(std::string_view text) {
  const Style s = CurrentStyle(TheMachine().graph);
  return Clamp(BoxLength(s, text));
}

int TextHeight(std::string_view) { return Clamp(BoxThickness(CurrentStyle(TheMachine().graph))); }

}  // namespace zelmor

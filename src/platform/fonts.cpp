// (stub: to be written)
#include "platform/graph.h"

namespace zelmor {

// Text calls that draw nothing and measure any string as 0 wide and 0 high.
struct BgiFont { int id; };
const BgiFont GothicFontData{GothicFont}, SansSerifFontData{SansSerifFont}, SmallFontData{SmallFont},
    TriplexFontData{TriplexFont};
// The id is read through the pointer, so font must not be null.
int RegisterBGIfont(const BgiFont* font) { return font->id; }
void SetTextStyle(int, int, int) {}
void OutTextXY(int, int, std::string_view) {}
int TextWidth(std::string_view) { return 0; }
int TextHeight(std::string_view) { return 0; }

}  // namespace zelmor

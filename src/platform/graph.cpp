// (stub: to be written)
#include "platform/graph.h"

namespace zelmor {

// Graphics calls that draw nothing and keep no state: queries answer with constants, so GetColor
// gives 15 whatever SetColor was passed.
struct BgiDriver { int id; };
const BgiDriver EgaVgaDriver{VGA};
int RegisterBGIdriver(const BgiDriver*) { return 0; }
// Leaves both reference arguments as the caller set them.
void InitGraph(int&, int&, std::string_view) {}
int GraphResult() { return 0; }
void SetGraphMode(int) {}
void RestoreCrtMode() {}
// The last column, not the width: 0..639 is 640 columns, and GetMaxY likewise means 350 rows.
int GetMaxX() { return 639; }
int GetMaxY() { return 349; }
void SetViewPort(int, int, int, int, bool) {}
void ClearViewPort() {}
void SetColor(int) {}
int GetColor() { return 15; }
void SetFillStyle(int, int) {}
void SetLineStyle(int, unsigned, int) {}
void SetWriteMode(int) {}
void MoveTo(int, int) {}
void Line(int, int, int, int) {}
void Rectangle(int, int, int, int) {}
void Bar(int, int, int, int) {}
void Circle(int, int, int) {}
void FloodFill(int, int, int) {}
void PutPixel(int, int, int) {}
int GetPixel(int, int) { return 0; }
void WaitRetrace() {}

}  // namespace zelmor

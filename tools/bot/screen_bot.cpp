// The screen player (screen_bot.h). What it sees is the framebuffer of the graphics mode and the text
// screen; what it knows of the game is what its rules screen and a little play teach: the marker runs on a
// grid of 4 by 3 pixels and turns only on a key, it stops only at the edge of its travel area, the field is
// red, borders and trails blue, and a cut that reaches blue again fills the part the rules pick.
//
// The marker steps once per tick of the line, every `speed` milliseconds (one less from level 3 and again
// from level 6). The bot learns the ticks' phase from watching the marker run along the outer band after
// every start of a field, keeps it as a range of possible moments of one reference tick, narrows it with
// every frame that shows the marker, and sends each key inside the tick it must fall in for every moment
// still possible. A plan is a whole trip from one stop at the edge of the travel area to the next: over
// border and claimed area to the start of a cut, the cut (U or L, its inside filled by the seed rules),
// and back over claimed area to the edge. It starts a plan only when the bouncing line, as the screen
// shows it, is far enough from the cut for the time the cut is open.
#include "screen_bot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <queue>
#include <vector>

#include "platform/dos/program_end.h"
#include "platform/pc/keyboard.h"

namespace zelmor::bot {
namespace {

constexpr int kGX = 149, kGY = 105;  // the marker's grid: x = 24 + 4 gx, y = 21 + 3 gy
constexpr int kRed = 4, kBlue = 1, kYellow = 14;
constexpr int kStartGX = 74, kStartGY = 102;  // (320, 327)
constexpr int kDX[4] = {0, 0, -1, 1}, kDY[4] = {-1, 1, 0, 0};  // up, down, left, right
constexpr uint8_t kScan[4] = {ScanUp, ScanDown, ScanLeft, ScanRight};
constexpr int kNoDir = 4;

bool Debug() {
  static const bool debug = std::getenv("ZELMOR_BOT_DEBUG") != nullptr;
  return debug;
}

int PixelX(int gx) { return 24 + 4 * gx; }
int PixelY(int gy) { return 21 + 3 * gy; }
bool OnGrid(int gx, int gy) { return gx >= 0 && gx < kGX && gy >= 0 && gy < kGY; }
int Opposite(int d) { return d ^ 1; }

uint8_t Pixel(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return kBlue;
  return TheMachine().framebuffer[y * kScreenWidth + x];
}

struct Cell {
  int gx = 0, gy = 0;
  bool operator==(const Cell&) const = default;
};

// A cut: from the start cell `din` for `depth` steps, then `dal` for `width` steps, then (U) back for
// `depth` steps to the border; an L ends where its second leg meets the border.
struct Cut {
  Cell start;
  int din = 0, dal = 0, depth = 0, width = 0;
  bool u = true;
  int area = 0;              // cells claimed
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the pixels it covers, widened by a trail's half width
  int Steps() const { return depth + width + (u ? depth : 0); }
  Cell End() const {
    return {start.gx + kDX[dal] * width + (u ? 0 : kDX[din] * depth),
            start.gy + kDY[dal] * width + (u ? 0 : kDY[din] * depth)};
  }
  int EndDir() const { return u ? Opposite(din) : dal; }
};

struct Plan {
  std::vector<int> stepDir;  // the direction of every step, 1..N (index 0 unused)
  std::vector<Cell> cells;   // the marker's cell after every step (index 0: the start)
  struct Key {
    int afterStep;  // the key falls in the tick of this step (0: the tick before the first)
    int dir;
    bool sent = false;
  };
  std::vector<Key> keys;
  int64_t m0 = 0;  // the tick in which the first key arrives, counted from the reference tick
  bool learning = false;
  bool cut = false;
};

}  // namespace

struct ScreenBot::Impl {
  BotSettings settings;
  std::deque<Press> presses;

  // Text screens.
  bool answered = false;
  uint64_t textHash = 0;
  int64_t textSince = 0, lastTextKey = -10'000'000;
  // Message panels.
  bool panelSeen = false;
  int64_t lastPanelKey = -10'000'000;
  int level = 1;

  // Play.
  enum class Mode { Away, Moving, Parked, Lost } mode = Mode::Away;
  std::array<std::array<uint8_t, kGX>, kGY> map{};
  std::vector<int> redSum, blueSum;  // prefix sums over the map
  uint64_t mapHash = 0, candidatesHash = 1;
  bool mapStale = true;
  std::vector<uint8_t> lastLook = std::vector<uint8_t>(kScreenWidth * kScreenHeight);  // the last frame planned on
  double lastReach = -1;
  std::vector<uint8_t> openPixel = std::vector<uint8_t>(kScreenWidth * kScreenHeight);  // nearest cell open
  std::vector<int> dist;  // steps from `distFrom` over the claimed field (-1: no way)
  Cell distFrom{-1, -1};
  uint64_t distHash = 0;
  int openX1 = 0, openY1 = 0, openX2 = 0, openY2 = 0;  // the open field's bounds, in pixels
  std::vector<Cut> candidates;
  int64_t rLo = 0, rHi = -1;  // the reference tick lies in [rLo, rHi] (empty: unknown)
  Plan plan;
  Cell at{kStartGX, kStartGY};
  int lostFrames = 0;
  int64_t lostSince = 0;
  Cell lostSeen{-1, -1};
  int lostSame = 0;
  double reach = 2.0;  // pixels per tick the bot allows the line to come closer while a cut is open
  int64_t waitingSince = -1;

  int64_t Period() const {
    int p = settings.speed - (level >= 3 ? 1 : 0) - (level >= 6 ? 1 : 0);
    return int64_t{std::max(p, 1)} * 1000;
  }
  bool PhaseKnown() const { return rHi >= rLo && rHi - rLo < Period() / 2; }

  void Key(int64_t t, Keystroke k) {
    if (!presses.empty()) t = std::max(t, presses.back().at);
    presses.push_back({t, k});
  }
  void Type(int64_t t, const std::string& text) {
    for (const char c : text) {
      Key(t, {static_cast<uint8_t>(c), 0});
      t += 40'000;
    }
  }

  void Look(int64_t now) {
    const Machine& m = TheMachine();
    if (m.mode == DisplayMode::Text) {
      mode = Mode::Away;
      return LookAtText(now);
    }
    if (IsPanel()) {
      mode = Mode::Away;
      if (now - lastPanelKey > 2'000'000) {
        Key(now, {'N', 0});
        lastPanelKey = now;
      }
      panelSeen = true;
      return;
    }
    if (mode == Mode::Away) {
      if (!MarkerAtStart()) return;  // the calibration clock, a wipe, the field being drawn
      if (panelSeen) ++level;        // a level panel was followed by a new field
      panelSeen = false;
      return NewField(now);
    }
    LookAtPlay(now);
  }

  void LookAtText(int64_t now) {
    const Machine& m = TheMachine();
    if (m.readingLine) {
      if (!answered) {
        answered = true;
        Type(now + 100'000, settings.name + "\r" + std::to_string(settings.speed) + "\rN\r");
      }
      return;
    }
    uint64_t h = 1469598103934665603ULL;
    for (const uint8_t b : m.textBuffer) h = (h ^ b) * 1099511628211ULL;
    if (h != textHash) {
      textHash = h;
      textSince = now;
      return;
    }
    // The title or the farewell, shown whole for a moment: Space.
    if (now - textSince > 300'000 && now - lastTextKey > 3'000'000) {
      Key(now, {' ', 0});
      lastTextKey = now;
    }
  }

  // The red panel in its blue surround with its black shadow: a level's end or the end-of-game menu.
  static bool IsPanel() {
    for (int y = 95; y < 245; y += 10) {
      if (Pixel(562, y) != 0) return false;
    }
    for (int x = 130; x < 560; x += 20) {
      if (Pixel(x, 245) != 0) return false;
    }
    for (int y = 90; y < 240; y += 10) {
      for (int x = 45; x < 105; x += 10) {
        if (Pixel(x, y) != kBlue) return false;
      }
    }
    return true;
  }

  static bool MarkerAtStart() {
    return Pixel(320, 327) == kYellow && Pixel(316, 327) == kYellow && Pixel(318, 326) == kYellow &&
           Pixel(318, 328) == kYellow && Pixel(324, 327) == kBlue && Pixel(312, 327) == kBlue &&
           Pixel(2, 2) == kBlue && Pixel(637, 347) == kBlue;
  }

  // ---- The map -------------------------------------------------------------------------------------

  static uint8_t ReadCell(int gx, int gy) {
    const int x = PixelX(gx), y = PixelY(gy);
    const uint8_t c = Pixel(x, y);
    if (c == kRed || c == kBlue) return c;
    const uint8_t around[4] = {Pixel(x - 1, y), Pixel(x + 1, y), Pixel(x, y - 1), Pixel(x, y + 1)};
    int same = 0;
    bool blue = false;
    for (const uint8_t a : around) {
      same += a == c;
      blue = blue || a == kBlue;
    }
    if (same >= 3) return c;   // a fill
    return blue ? kBlue : kRed;  // the line over a border, or over the field
  }

  void ReadMap() {
    uint64_t h = 1469598103934665603ULL;
    for (int gy = 0; gy < kGY; ++gy) {
      for (int gx = 0; gx < kGX; ++gx) {
        uint8_t c = ReadCell(gx, gy);
        map[gy][gx] = c;
        h = (h ^ (c == kRed ? 1 : c == kBlue ? 2 : 3)) * 1099511628211ULL;
      }
    }
    // The bands around the field are border, whatever the marker or the status texts show on them.
    for (int gy = 0; gy < kGY; ++gy) {
      for (int gx = 0; gx < kGX; ++gx) {
        if (gx <= 3 || gx >= kGX - 4 || gy <= 2 || gy >= kGY - 4) map[gy][gx] = kBlue;
      }
    }
    mapHash = h;
    for (int y = 30; y <= 321; ++y) {
      const int gy = std::min((y - 21 + 1) / 3, kGY - 1);
      for (int x = 40; x <= 600; ++x) {
        openPixel[y * kScreenWidth + x] = map[gy][std::min((x - 24 + 2) / 4, kGX - 1)] == kRed;
      }
    }
    openX1 = openY1 = std::numeric_limits<int>::max();
    openX2 = openY2 = std::numeric_limits<int>::min();
    for (int gy = 0; gy < kGY; ++gy) {
      for (int gx = 0; gx < kGX; ++gx) {
        if (map[gy][gx] != kRed) continue;
        openX1 = std::min(openX1, PixelX(gx) - 4);
        openX2 = std::max(openX2, PixelX(gx) + 4);
        openY1 = std::min(openY1, PixelY(gy) - 3);
        openY2 = std::max(openY2, PixelY(gy) + 3);
      }
    }
    redSum.assign((kGX + 1) * (kGY + 1), 0);
    blueSum.assign((kGX + 1) * (kGY + 1), 0);
    for (int gy = 0; gy < kGY; ++gy) {
      for (int gx = 0; gx < kGX; ++gx) {
        const int i = (gy + 1) * (kGX + 1) + gx + 1;
        redSum[i] = redSum[i - 1] + redSum[i - kGX - 1] - redSum[i - kGX - 2] + (map[gy][gx] == kRed);
        blueSum[i] = blueSum[i - 1] + blueSum[i - kGX - 1] - blueSum[i - kGX - 2] + (map[gy][gx] == kBlue);
      }
    }
  }
  bool Red(int gx, int gy) const { return OnGrid(gx, gy) && map[gy][gx] == kRed; }
  bool NotRed(int gx, int gy) const { return OnGrid(gx, gy) && map[gy][gx] != kRed; }
  // How many cells of the rectangle between the two cells (in any order) are red, or blue.
  int Count(const std::vector<int>& sum, Cell a, Cell b) const {
    const int x0 = std::min(a.gx, b.gx), x1 = std::max(a.gx, b.gx) + 1;
    const int y0 = std::min(a.gy, b.gy), y1 = std::max(a.gy, b.gy) + 1;
    const auto s = [&](int x, int y) { return sum[y * (kGX + 1) + x]; };
    return s(x1, y1) - s(x0, y1) - s(x1, y0) + s(x0, y0);
  }
  static int Cells(Cell a, Cell b) { return (std::abs(a.gx - b.gx) + 1) * (std::abs(a.gy - b.gy) + 1); }
  static Cell Go(Cell c, int d, int n) { return {c.gx + kDX[d] * n, c.gy + kDY[d] * n}; }
  bool AllRed(Cell a, Cell b) const {
    return OnGrid(a.gx, a.gy) && OnGrid(b.gx, b.gy) && Count(redSum, a, b) == Cells(a, b);
  }
  bool AllBlue(Cell a, Cell b) const {
    return OnGrid(a.gx, a.gy) && OnGrid(b.gx, b.gy) && Count(blueSum, a, b) == Cells(a, b);
  }
  bool NoneRed(Cell a, Cell b) const {
    return OnGrid(a.gx, a.gy) && OnGrid(b.gx, b.gy) && Count(redSum, a, b) == 0;
  }

  // ---- Cuts ----------------------------------------------------------------------------------------

  void AddCut(Cut cut) {
    const Cell s = cut.start;
    const Cell far = Go(Go(s, cut.din, cut.depth), cut.dal, cut.width);
    cut.x1 = std::min(PixelX(s.gx), PixelX(far.gx)) - 3;
    cut.x2 = std::max(PixelX(s.gx), PixelX(far.gx)) + 3;
    cut.y1 = std::min(PixelY(s.gy), PixelY(far.gy)) - 3;
    cut.y2 = std::max(PixelY(s.gy), PixelY(far.gy)) + 3;
    candidates.push_back(cut);
  }

  // U and L cuts from every border cell next to the open field: the rectangle they close must be open
  // field with a row of it to spare beyond the far leg, and its base border (blue) all along, so that the
  // fill the rules seed inside the corner of the last turn takes exactly the rectangle.
  void FindCuts() {
    candidates.clear();
    constexpr int kMaxDepth = 34, kMaxWidth = 80;
    // How many cells from each cell on, in each direction, are red (or blue), the cell itself included.
    std::vector<int> redRun(4 * kGX * kGY), blueRun(4 * kGX * kGY);
    for (int d = 0; d < 4; ++d) {
      const int x0 = kDX[d] > 0 ? kGX - 1 : 0, xStep = kDX[d] > 0 ? -1 : 1;
      const int y0 = kDY[d] > 0 ? kGY - 1 : 0, yStep = kDY[d] > 0 ? -1 : 1;
      for (int gy = y0; gy >= 0 && gy < kGY; gy += yStep) {
        for (int gx = x0; gx >= 0 && gx < kGX; gx += xStep) {
          const int nx = gx + kDX[d], ny = gy + kDY[d];
          const int i = (d * kGY + gy) * kGX + gx, next = (d * kGY + ny) * kGX + nx;
          const bool inside = OnGrid(nx, ny);
          redRun[i] = map[gy][gx] == kRed ? 1 + (inside ? redRun[next] : 0) : 0;
          blueRun[i] = map[gy][gx] == kBlue ? 1 + (inside ? blueRun[next] : 0) : 0;
        }
      }
    }
    const auto run = [&](const std::vector<int>& runs, Cell c, int d) {
      return OnGrid(c.gx, c.gy) ? runs[(d * kGY + c.gy) * kGX + c.gx] : 0;
    };
    for (int gy = 0; gy < kGY; ++gy) {
      for (int gx = 0; gx < kGX; ++gx) {
        if (map[gy][gx] != kBlue) continue;
        const Cell s{gx, gy};
        for (int din = 0; din < 4; ++din) {
          const int inward = run(redRun, Go(s, din, 1), din);
          if (inward < 2) continue;
          for (int dal : {din < 2 ? 2 : 0, din < 2 ? 3 : 1}) {
            // The widest rectangle of open field beside the first leg, row by row as the leg goes deeper.
            int widestRed = kMaxWidth;
            for (int i = 1; i <= 2; ++i) widestRed = std::min(widestRed, run(redRun, Go(s, din, i), dal) - 1);
            const int widestBase = std::min(kMaxWidth, run(blueRun, s, dal) - 1);
            for (int depth = 3; depth <= kMaxDepth; depth += 2) {
              if (inward < depth + 1) break;
              for (int i = depth; i <= depth + 1; ++i) {
                widestRed = std::min(widestRed, run(redRun, Go(s, din, i), dal) - 1);
              }
              const Cell corner = Go(s, din, depth);
              // U: the widest, and narrower ones.
              const int widestU = std::min(widestRed, widestBase);
              for (int w : {widestU, widestU / 2, widestU / 4}) {
                if (w < 3) continue;
                Cut cut{s, din, dal, depth, w, true, depth * (w + 1)};
                AddCut(cut);
              }
              // L: the second leg runs on to the border, which closes the rectangle on its far side.
              const int w = 1 + run(redRun, Go(corner, dal, 1), dal);
              const Cell end = Go(corner, dal, w);
              if (w >= 3 && w <= kMaxWidth && OnGrid(end.gx, end.gy) && map[end.gy][end.gx] == kBlue &&
                  AllRed(Go(s, din, 1), Go(Go(corner, din, 1), dal, w - 1)) &&
                  NoneRed(Go(s, dal, w), end) && NoneRed(s, Go(s, dal, w))) {
                Cut cut{s, din, dal, depth, w, false, depth * w};
                AddCut(cut);
              }
            }
          }
        }
      }
    }
  }

  // The bouncing line as the screen shows it: every pixel of the open field that is not red.
  bool FindLine(int& x1, int& y1, int& x2, int& y2) const {
    // A pixel belongs to the open field when its nearest grid cell is open.
    x1 = y1 = std::numeric_limits<int>::max();
    x2 = y2 = std::numeric_limits<int>::min();
    const uint8_t* fb = TheMachine().framebuffer;
    for (int y = std::max(30, openY1); y <= std::min(321, openY2); ++y) {
      const uint8_t* row = fb + y * kScreenWidth;
      const uint8_t* open = openPixel.data() + y * kScreenWidth;
      for (int x = std::max(40, openX1); x <= std::min(600, openX2); ++x) {
        const uint8_t c = row[x];
        if (c == kRed || c == kBlue || !open[x]) continue;
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
      }
    }
    return x1 <= x2;
  }

  // ---- Paths ---------------------------------------------------------------------------------------

  // The cheapest way over cells that are not red, from `from` (moving `dir`, or standing: kNoDir) to a
  // state that `goal` accepts; each turn is a key. Fills `steps` with the direction of each step and
  // `keys` with the turns (the step after which each falls); false if there is none.
  template <typename Goal>
  bool FindPath(Cell from, int dir, const std::vector<bool>& blocked, Goal goal, std::vector<int>& steps,
                std::vector<std::pair<int, int>>& turns) const {
    constexpr int kTurnCost = 6;
    const int states = kGX * kGY * 5;
    std::vector<int> cost(states, std::numeric_limits<int>::max()), back(states, -1);
    const auto id = [](Cell c, int d) { return (c.gy * kGX + c.gx) * 5 + d; };
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    cost[id(from, dir)] = 0;
    queue.push({0, id(from, dir)});
    int found = -1;
    while (!queue.empty()) {
      const auto [c, s] = queue.top();
      queue.pop();
      if (c > cost[s]) continue;
      const int d = s % 5;
      const Cell cell{(s / 5) % kGX, (s / 5) / kGX};
      if (d != kNoDir && goal(cell, d)) {
        found = s;
        break;
      }
      for (int nd = 0; nd < 4; ++nd) {
        const Cell next = Go(cell, nd, 1);
        if (!OnGrid(next.gx, next.gy) || blocked[next.gy * kGX + next.gx]) continue;
        const int ns = id(next, nd);
        const int nc = c + 1 + (nd == d ? 0 : kTurnCost);
        if (nc < cost[ns]) {
          cost[ns] = nc;
          back[ns] = s;
          queue.push({nc, ns});
        }
      }
    }
    if (found < 0) return false;
    std::vector<int> chain;
    for (int s = found; s >= 0; s = back[s]) chain.push_back(s);
    std::reverse(chain.begin(), chain.end());
    steps.clear();
    turns.clear();
    int d = dir;
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const int nd = chain[i] % 5;
      if (nd != d) turns.push_back({static_cast<int>(steps.size()), nd});
      steps.push_back(nd);
      d = nd;
    }
    return true;
  }

  std::vector<bool> Blocked() const {
    std::vector<bool> blocked(kGX * kGY);
    for (int gy = 0; gy < kGY; ++gy) {
      // The two lowest rows run through the status texts, where the marker is hard to see.
      for (int gx = 0; gx < kGX; ++gx) {
        blocked[gy * kGX + gx] = map[gy][gx] == kRed || (gy >= kGY - 2 && gx != 0 && gx != kGX - 1);
      }
    }
    return blocked;
  }

  static bool AtLimit(Cell c, int d) { return !OnGrid(c.gx + kDX[d], c.gy + kDY[d]); }

  // The steps of a plan from `at`, its legs as (direction, steps; 0: on to the edge of the travel area).
  void StartPlan(int64_t now, std::vector<int> steps, std::vector<std::pair<int, int>> turns, bool learning,
                 bool cut) {
    plan = Plan{};
    plan.learning = learning;
    plan.cut = cut;
    plan.stepDir.push_back(kNoDir);
    plan.cells.push_back(at);
    // On to the edge of the travel area in the last direction.
    if (!steps.empty()) {
      Cell c = at;
      for (const int d : steps) c = Go(c, d, 1);
      while (!AtLimit(c, steps.back())) {
        steps.push_back(steps.back());
        c = Go(c, steps.back(), 1);
      }
    }
    Cell c = at;
    for (const int d : steps) {
      c = Go(c, d, 1);
      plan.stepDir.push_back(d);
      plan.cells.push_back(c);
    }
    for (const auto& [after, d] : turns) plan.keys.push_back({after, d});
    const int64_t p = Period();
    if (learning || !PhaseKnown()) {
      // The reference tick is the one that takes the first key: it comes within a period.
      const int64_t t = now + 1;
      rLo = t;
      rHi = t + p - 1;
      plan.m0 = 0;
      plan.keys[0].sent = true;
      Key(t, {0, kScan[plan.keys[0].dir]});
    } else {
      // The first tick whose window, for every moment still possible, begins after now.
      int64_t m = (now - rLo) / p + 1;
      while (rHi + (m - 1) * p + 1 <= now + 200) ++m;
      plan.m0 = m;
    }
    mode = Mode::Moving;
    lostFrames = 0;
    SendKeys(now);
  }

  // Sends each key of the plan whose window opens before the next frame, in the middle of its window.
  void SendKeys(int64_t now) {
    const int64_t p = Period();
    for (Plan::Key& key : plan.keys) {
      if (key.sent) continue;
      const int64_t m = plan.m0 + key.afterStep;
      const int64_t lo = rHi + (m - 1) * p + 1, hi = rLo + m * p;
      if (lo > now + kFrameMicros) break;
      key.sent = true;
      int64_t t = lo <= hi ? (lo + hi) / 2 : (rLo + rHi) / 2 + (m - 1) * p + p / 2;
      t = std::max(t, now + 1);
      Key(t, {0, kScan[key.dir]});
    }
  }

  // The marker's front at `cell` after a step `dir`: the marker's colours over what lay there.
  bool MarkerAt(Cell cell, int dir, bool planned) const {
    const int x = PixelX(cell.gx), y = PixelY(cell.gy);
    const uint8_t under = map[cell.gy][cell.gx];
    const uint8_t seen = Pixel(x, y);
    bool front;
    // On the open field the marker shows over the trail, or over a fill the cut has just made.
    if (under == kRed) {
      front = planned && seen != kRed;
    } else {
      front = seen == (under ^ 15);
    }
    if (!front) return false;
    if (dir == kNoDir) return true;
    const Cell ahead = Go(cell, dir, 1);
    if (!OnGrid(ahead.gx, ahead.gy)) return true;
    return Pixel(PixelX(ahead.gx), PixelY(ahead.gy)) != seen;
  }

  void NewField(int64_t now) {
    if (Debug()) std::fprintf(stderr, "%lld new field, level %d\n", static_cast<long long>(now), level);
    at = {kStartGX, kStartGY};
    rLo = 0;
    rHi = -1;
    ReadMap();
    candidatesHash = mapHash + 1;
    // Along the bottom band to its left end, watching the marker's steps.
    std::vector<int> steps(kStartGX, 2);
    StartPlan(now, steps, {{0, 2}}, true, false);
  }

  void LookAtPlay(int64_t now) {
    if (mode == Mode::Moving) return Follow(now);
    if (mode == Mode::Parked) return PlanNext(now);
    // Lost: wait for the marker back at its start (a life lost), or standing still at an edge.
    if (MarkerAtStart()) return NewField(now);
    Cell seen{-1, -1};
    const auto look = [&](int gx, int gy) {
      const int x = PixelX(gx), y = PixelY(gy);
      if (seen.gx < 0 && Pixel(x, y) == kYellow && (Pixel(x + 1, y) == kYellow || Pixel(x - 1, y) == kYellow) &&
          (Pixel(x, y + 1) == kYellow || Pixel(x, y - 1) == kYellow)) {
        seen = {gx, gy};
      }
    };
    for (int gx = 0; gx < kGX; ++gx) look(gx, 0);
    for (int gy = 0; gy < kGY; ++gy) {
      look(0, gy);
      look(kGX - 1, gy);
    }
    if (seen.gx < 0 && now - lostSince > 5'000'000) {
      // Long out of sight: it stands at an edge, maybe the bottom one among the status texts. Left takes
      // it along that edge to the corner, where it shows.
      lostSince = now;
      Key(now, {0, kScan[2]});
    }
    if (seen.gx >= 0 && seen == lostSeen) {
      if (++lostSame >= 6) {
        if (Debug()) std::fprintf(stderr, "%lld found at (%d,%d)\n", static_cast<long long>(now), seen.gx, seen.gy);
        at = seen;
        mapStale = true;
        rLo = 0;
        rHi = -1;
        mode = Mode::Parked;
        lostSame = 0;
      }
    } else {
      lostSeen = seen;
      lostSame = 0;
    }
  }

  void Follow(int64_t now) {
    const int64_t p = Period();
    const int n = static_cast<int>(plan.stepDir.size()) - 1;
    const auto stepsBy = [&](int64_t r) {
      const int64_t ticks = now >= r ? (now - r) / p : -1;
      return static_cast<int>(std::clamp<int64_t>(ticks - plan.m0, 0, n));
    };
    const int jLo = stepsBy(rHi), jHi = stepsBy(rLo);
    int matched = -1, matches = 0;
    for (int j = jHi; j >= jLo; --j) {
      const int dir = j == 0 ? kNoDir : plan.stepDir[j];
      if (MarkerAt(plan.cells[j], dir, plan.cut)) {
        if (matched < 0) matched = j;
        ++matches;
      }
    }
    if (matched < 0) {
      // The line may lie over the marker for a frame or two: the keys go on by the ticks.
      SendKeys(now);
      if (++lostFrames >= 6) {
        if (Debug()) std::fprintf(stderr, "%lld lost: plan steps %d, j %d..%d\n", static_cast<long long>(now), n, jLo, jHi);
        mode = Mode::Lost;
        lostSince = now;
        presses.clear();
      }
      return;
    }
    lostFrames = 0;
    if (matches == 1) {
      // The marker has made `matched` steps: tick m0 + matched is past, the next one not yet.
      // Standing before its first step it may not have taken the key yet; at its last it may have stood
      // there for a while.
      const int64_t m = plan.m0 + matched;
      const int64_t lo = now - (m + 1) * p + 1, hi = now - m * p;
      if (matched < n) rLo = std::max(rLo, lo);
      if (matched > 0) rHi = std::min(rHi, hi);
      if (rLo > rHi) {
        // What the screen shows fits no moment: start again from what it shows now.
        rLo = lo;
        rHi = hi;
      }
    }
    SendKeys(now);
    if (jLo == n && matched == n) {
      if (Debug()) std::fprintf(stderr, "%lld parked at (%d,%d), phase %lld..%lld\n", static_cast<long long>(now),
                                plan.cells[n].gx, plan.cells[n].gy, static_cast<long long>(rLo), static_cast<long long>(rHi));
      at = plan.cells[n];
      mode = Mode::Parked;
      mapStale = true;
      waitingSince = now;
    }
  }

  void Distances() {
    dist.assign(kGX * kGY, -1);
    std::vector<int> queue{at.gy * kGX + at.gx};
    dist[queue[0]] = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const int c = queue[i];
      for (int d = 0; d < 4; ++d) {
        const int gx = c % kGX + kDX[d], gy = c / kGX + kDY[d];
        if (!OnGrid(gx, gy) || map[gy][gx] == kRed || dist[gy * kGX + gx] >= 0) continue;
        dist[gy * kGX + gx] = dist[c] + 1;
        queue.push_back(gy * kGX + gx);
      }
    }
  }

  // Nothing is safe now: ask less of the line's distance the longer it stays near.
  void Wait(int64_t now) {
    if (now - waitingSince > 1'000'000) {
      reach = std::max(0.4, reach * 0.8);
      waitingSince = now;
    }
  }

  void PlanNext(int64_t now) {
    // The field changes only by the bot's own cuts: it is read once at every stop.
    if (mapStale) {
      ReadMap();
      mapStale = false;
    }
    if (!PhaseKnown()) {
      // Along the edge it stands on, to the far corner, watching the steps.
      // Up the side it stands on, or along the top to the far side.
      const bool side = (at.gx == 0 || at.gx == kGX - 1) && at.gy > 0;
      const int d = side ? 0 : (at.gx > kGX / 2 ? 2 : 3);
      std::vector<int> steps;
      Cell c = at;
      while (!AtLimit(c, d)) {
        steps.push_back(d);
        c = Go(c, d, 1);
      }
      if (steps.empty()) return;
      return StartPlan(now, steps, {{0, d}}, true, false);
    }
    if (mapHash != candidatesHash) {
      FindCuts();
      candidatesHash = mapHash;
    }
    if (candidates.empty()) return;
    // A frame like the last one that found nothing safe finds nothing safe again.
    const uint8_t* fb = TheMachine().framebuffer;
    if (std::equal(fb, fb + kScreenWidth * kScreenHeight, lastLook.begin()) && lastReach == reach) {
      return Wait(now);
    }
    std::copy(fb, fb + kScreenWidth * kScreenHeight, lastLook.begin());
    lastReach = reach;
    int lx1, ly1, lx2, ly2;
    const bool line = FindLine(lx1, ly1, lx2, ly2);
    // How far the marker has to go to each cell, over the claimed field (once per stop).
    if (distFrom != at || distHash != mapHash) {
      distFrom = at;
      distHash = mapHash;
      Distances();
    }

    const Cut* best = nullptr;
    double bestScore = 0;
    for (const Cut& cut : candidates) {
      const int travel = dist[cut.start.gy * kGX + cut.start.gx];
      if (travel < 0) continue;
      const int open = travel + cut.Steps() + 4;
      if (line) {
        const int gapX = std::max({cut.x1 - lx2, lx1 - cut.x2, 0});
        const int gapY = std::max({cut.y1 - ly2, ly1 - cut.y2, 0});
        const int gap = std::max(gapX, gapY);
        if (gap < 12 + reach * open) continue;
      }
      const double score = cut.area / (travel * 0.5 + cut.Steps() + 20.0);
      if (score > bestScore) {
        bestScore = score;
        best = &cut;
      }
    }
    if (best == nullptr) return Wait(now);
    reach = 2.0;
    lastReach = -1;
    if (!PlanTrip(now, *best)) {
      // No way there and back: leave the cut out from now on.
      const Cut cut = *best;
      std::erase_if(candidates, [&](const Cut& c) {
        return c.start == cut.start && c.din == cut.din && c.dal == cut.dal && c.depth == cut.depth &&
               c.width == cut.width;
      });
    }
  }

  bool PlanTrip(int64_t now, const Cut& cut) {
    std::vector<bool> blocked = Blocked();
    std::vector<int> steps;
    std::vector<std::pair<int, int>> turns;
    const Cell s = cut.start;
    if (s == at) {
      steps.clear();
    } else if (!FindPath(at, kNoDir, blocked, [&](Cell c, int) { return c == s; }, steps, turns)) {
      return false;
    }
    // The cut's legs.
    int dir = steps.empty() ? kNoDir : steps.back();
    const auto leg = [&](int d, int n) {
      if (d != dir) turns.push_back({static_cast<int>(steps.size()), d});
      for (int i = 0; i < n; ++i) steps.push_back(d);
      dir = d;
    };
    leg(cut.din, cut.depth);
    leg(cut.dal, cut.width);
    if (cut.u) leg(Opposite(cut.din), cut.depth);
    // Back to an edge of the travel area over claimed field, the cut's rectangle claimed too.
    const Cell end = cut.End();
    const Cell a = Go(cut.start, cut.din, 1);
    const Cell b = Go(Go(cut.start, cut.din, cut.depth), cut.dal, cut.u ? cut.width : cut.width - 1);
    for (int gy = std::min(a.gy, b.gy); gy <= std::max(a.gy, b.gy); ++gy) {
      for (int gx = std::min(a.gx, b.gx); gx <= std::max(a.gx, b.gx); ++gx) blocked[gy * kGX + gx] = false;
    }
    std::vector<int> back;
    std::vector<std::pair<int, int>> backTurns;
    if (!FindPath(end, cut.EndDir(), blocked, [](Cell c, int d) { return AtLimit(c, d); }, back, backTurns)) {
      return false;
    }
    const int offset = static_cast<int>(steps.size());
    for (const auto& [after, d] : backTurns) turns.push_back({after + offset, d});
    steps.insert(steps.end(), back.begin(), back.end());
    if (turns.empty() || turns[0].first != 0) return false;  // the first key starts the trip
    if (Debug()) {
      std::fprintf(stderr, "%lld cut %s from (%d,%d) in %d along %d depth %d width %d, trip %zu steps, reach %.2f\n",
                   static_cast<long long>(now), cut.u ? "U" : "L", cut.start.gx, cut.start.gy, cut.din, cut.dal,
                   cut.depth, cut.width, steps.size(), reach);
    }
    StartPlan(now, steps, turns, false, true);
    return true;
  }
};

ScreenBot::ScreenBot() : impl_(std::make_unique<Impl>()) {}
ScreenBot::~ScreenBot() = default;

void ScreenBot::Start(const BotSettings& settings) {
  impl_ = std::make_unique<Impl>();
  impl_->settings = settings;
}

void ScreenBot::Look(int64_t now) { impl_->Look(now); }

std::deque<Press>& ScreenBot::Presses() { return impl_->presses; }

void BotBackend::WaitUntil(int64_t deadline) {
  if (deadline > limit_) {
    clock_ = std::max(clock_, limit_);
    EndRun(EndReason::TimeLimit);
  }
  while (nextFrame_ < deadline) {
    bot_.Look(std::max(nextFrame_, clock_));
    nextFrame_ += kFrameMicros;
  }
  clock_ = std::max(clock_, deadline);
  Deliver();
}

void BotBackend::WaitForKey() {
  Machine& m = TheMachine();
  for (;;) {
    Deliver();
    if (m.keyCount > 0 || m.breakPending) return;
    if (!bot_.Presses().empty() && bot_.Presses().front().at > clock_) {
      clock_ = bot_.Presses().front().at;
      while (nextFrame_ < clock_) nextFrame_ += kFrameMicros;
    } else {
      bot_.Look(std::max(nextFrame_, clock_));
      clock_ = std::max(clock_, nextFrame_);
      nextFrame_ += kFrameMicros;
    }
    if (clock_ > limit_) {
      clock_ = limit_;
      EndRun(EndReason::TimeLimit);
    }
  }
}

void BotBackend::Deliver() {
  std::deque<Press>& presses = bot_.Presses();
  while (!presses.empty() && presses.front().at <= clock_) {
    if (!PushKeystroke(presses.front().key)) return;  // the buffer is full: the rest waits
    presses.pop_front();
  }
}

}  // namespace zelmor::bot

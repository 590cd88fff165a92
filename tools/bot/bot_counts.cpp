// The game procedures the figures hang on, wrapped by the linker (--wrap, see CMakeLists.txt), and the
// figures themselves. The game's code is not touched.
#include "bot_counts.h"

#include <cstdio>

#include "platform/pc/clock.h"
#include "shell/game_state.h"

extern "C" {
// With --wrap=X the linker sends calls of X to __wrap_X and binds __real_X to the game's own X.
// The names are mangled C++ names, so a change to a procedure's name, namespace or parameters
// changes them too.
void __real__ZN6zelmor11CaptureAreaEv();
void __real__ZN6zelmor8LoseLifeEv();
void __real__ZN6zelmor13CompleteLevelEv();
}

namespace zelmor::bot {
namespace {

struct Level {
  int captures = 0, losses = 0;
  // -1 means not started, or not ended yet.
  int64_t startMicros = -1, endMicros = -1;
  int livesAtEnd = -1;  // before the bonus life
  bool cleared = false;
};
// Indexed by level number, 1 to 10; entry 0 stays unused.
Level gLevels[11];
int gLevel = 1;

// Has side effects: it moves gLevel to the game's level (1 if out of range) and starts that
// level's time if nothing has yet.
Level& Current() {
  gLevel = Game.level >= 1 && Game.level <= 10 ? Game.level : 1;
  Level& level = gLevels[gLevel];
  if (level.startMicros < 0) level.startMicros = ClockMicros();
  return level;
}

}  // namespace

void ResetCounts() {
  for (Level& level : gLevels) level = Level{};
  gLevel = 1;
}

void FinishCounts(int64_t micros) {
  Level& level = gLevels[gLevel];
  // A completed level keeps the end it already has.
  if (level.startMicros >= 0 && level.endMicros < 0) level.endMicros = micros;
}

// Call FinishCounts first: a level started at 2,000,000 and still open has end -1 and would show
// -2.000 seconds.
std::string CountsJson(int64_t seed, int speed, const char* end, int exitCode, int64_t micros) {
  int reached = 1;
  for (int i = 1; i <= 10; ++i) {
    if (gLevels[i].startMicros >= 0) reached = i;
  }
  char head[256];
  std::snprintf(head, sizeof head, "{\"seed\":%lld,\"speed\":%d,\"end\":\"%s\",\"exit\":%d,\"seconds\":%.3f,\"level\":%d,\"levels\":[",
                static_cast<long long>(seed), speed, end, exitCode, static_cast<double>(micros) / 1e6, reached);
  std::string json = head;
  for (int i = 1; i <= reached; ++i) {
    const Level& level = gLevels[i];
    char part[200];
    std::snprintf(part, sizeof part, "%s{\"captures\":%d,\"losses\":%d,\"seconds\":%.3f,\"lives\":%d,\"cleared\":%s}",
                  i > 1 ? "," : "", level.captures, level.losses,
                  static_cast<double>(level.endMicros - level.startMicros) / 1e6, level.livesAtEnd,
                  level.cleared ? "true" : "false");
    json += part;
  }
  json += "]}";
  return json;
}

}  // namespace zelmor::bot

using zelmor::bot::Current;

extern "C" {

void __wrap__ZN6zelmor11CaptureAreaEv() {
  // Counted before the real call, so it goes to the level the game is in now.
  ++Current().captures;
  __real__ZN6zelmor11CaptureAreaEv();
}

void __wrap__ZN6zelmor8LoseLifeEv() {
  ++Current().losses;
  __real__ZN6zelmor8LoseLifeEv();
}

void __wrap__ZN6zelmor13CompleteLevelEv() {
  zelmor::bot::Level& level = Current();
  level.cleared = true;
  level.livesAtEnd = zelmor::Game.lives;
  // Taken before the real call: if that runs from 40 s to 46 s, those 6 s belong to neither level.
  level.endMicros = zelmor::ClockMicros();
  __real__ZN6zelmor13CompleteLevelEv();
  // The next level starts once its field is drawn.
  if (zelmor::Game.level >= 1 && zelmor::Game.level <= 10 && zelmor::Game.level != zelmor::bot::gLevel) {
    zelmor::bot::gLevels[zelmor::Game.level].startMicros = zelmor::ClockMicros();
    zelmor::bot::gLevel = zelmor::Game.level;
  }
}
}

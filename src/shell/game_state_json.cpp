// GameState as the headless dump shows it: every field under its own name; the arrays with their live
// entries only; texts turned from code page 437 into Unicode.
#include "shell/game_state_json.h"

#include <cstdint>

#include "platform/host/json.h"
#include "shell/game_state.h"

namespace zelmor {

namespace {

// The braces follow the object's lifetime: the constructor writes the opening one and the
// destructor the closing one, so the enclosing scope decides where the JSON object ends. Copying
// is deleted because a copy would write a second closing brace.
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  // Writes the separator and the quoted name, then hands back the same string so that the caller
  // appends exactly one value to it. The name goes out unescaped, so it must not contain quotes or
  // backslashes.
  std::string& Key(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    return out_;
  }

 private:
  // Held by reference, so the string must outlive this object, whose destructor still writes to
  // it.
  std::string& out_;
  bool first_ = true;
};

void AppendInt(std::string& out, long value) { out += std::to_string(value); }
void AppendReal(std::string& out, Real value) { AppendJsonNumber(out, value); }
// A ShortString arrives here as a view of its current length, so characters left behind by an
// earlier, longer text stay out of the dump.
void AppendText(std::string& out, std::string_view text) { AppendJsonString(out, text); }
void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// Entries first..last of an array, with `last` held to the array's range so a stray count cannot read
// past it.
template <typename T, int First, int Last, typename Append>
void AppendEntries(std::string& out, const RangeArray<T, First, Last>& array, int last, Append append) {
  if (last > Last) last = Last;
  out += '[';
  // `last` is an index, not a count: a 1-based array with last 0 gives [], while a 0-based one
  // with last 0 still gives one entry.
  for (int i = First; i <= last; ++i) {
    if (i > First) out += ", ";
    append(out, array[i]);
  }
  out += ']';
}

void AppendInt16(std::string& out, int16_t v) { AppendInt(out, v); }

}  // namespace

std::string GameStateJson() {
  const GameState& g = Game;
  std::string out;
  {
    // The inner block ends before the return so that the closing brace is in `out` by the time it
    // is handed back.
    JsonObject o(out);
    AppendInt(o.Key("lineX1"), g.lineX1);
    AppendInt(o.Key("lineY1"), g.lineY1);
    AppendInt(o.Key("lineX2"), g.lineX2);
    AppendInt(o.Key("lineY2"), g.lineY2);
    AppendInt(o.Key("lineVX1"), g.lineVX1);
    AppendInt(o.Key("lineVX2"), g.lineVX2);
    AppendInt(o.Key("lineVY1"), g.lineVY1);
    AppendInt(o.Key("lineVY2"), g.lineVY2);
    AppendInt(o.Key("lineColor"), g.lineColor);
    AppendInt(o.Key("historyCount"), g.historyCount);
    // Index 0 is included, so a historyCount of 3 writes four entries, 0 to 3.
    AppendEntries(o.Key("historyX1"), g.historyX1, g.historyCount, AppendInt16);
    AppendEntries(o.Key("historyX2"), g.historyX2, g.historyCount, AppendInt16);
    AppendEntries(o.Key("historyY1"), g.historyY1, g.historyCount, AppendInt16);
    AppendEntries(o.Key("historyY2"), g.historyY2, g.historyCount, AppendInt16);
    AppendEntries(o.Key("historyColor"), g.historyColor, g.historyCount, AppendInt16);

    AppendInt(o.Key("playerX"), g.playerX);
    AppendInt(o.Key("playerY"), g.playerY);
    AppendInt(o.Key("prevX"), g.prevX);
    AppendInt(o.Key("prevY"), g.prevY);
    AppendInt(o.Key("dirX"), g.dirX);
    AppendInt(o.Key("dirY"), g.dirY);
    AppendInt(o.Key("limitX"), g.limitX);
    AppendInt(o.Key("limitY"), g.limitY);
    AppendInt(o.Key("colorAhead"), g.colorAhead);
    AppendInt(o.Key("stepsOnRed"), g.stepsOnRed);
    AppendInt(o.Key("trailCount"), g.trailCount);
    AppendEntries(o.Key("trailX"), g.trailX, g.trailCount, AppendInt16);
    AppendEntries(o.Key("trailY"), g.trailY, g.trailCount, AppendInt16);
    AppendBool(o.Key("hitFlag"), g.hitFlag);
    AppendInt(o.Key("hitX"), g.hitX);
    AppendInt(o.Key("hitY"), g.hitY);

    AppendInt(o.Key("probeCount"), g.probeCount);
    AppendInt(o.Key("nextProbeStep"), g.nextProbeStep);
    // Each probe becomes an array of four numbers in the order x1, y1, x2, y2, such as [100, 50,
    // 101, 50].
    AppendEntries(o.Key("probes"), g.probes, g.probeCount, [](std::string& s, const TrailProbe& p) {
      s += '[';
      AppendInt(s, p.x1);
      s += ", ";
      AppendInt(s, p.y1);
      s += ", ";
      AppendInt(s, p.x2);
      s += ", ";
      AppendInt(s, p.y2);
      s += ']';
    });

    // Numbers and their texts are stored separately, so both are written and a text that was not
    // refreshed shows up beside its number.
    AppendInt(o.Key("lives"), g.lives);
    AppendText(o.Key("livesText"), g.livesText);
    AppendInt(o.Key("level"), g.level);
    AppendText(o.Key("levelText"), g.levelText);
    AppendReal(o.Key("Score"), g.Score);
    AppendText(o.Key("scoreText"), g.scoreText);
    AppendReal(o.Key("HighScore"), g.HighScore);
    AppendText(o.Key("highScoreText"), g.highScoreText);
    AppendReal(o.Key("PercentCleared"), g.PercentCleared);
    AppendText(o.Key("percentText"), g.percentText);
    AppendReal(o.Key("LevelBaseScore"), g.LevelBaseScore);
    AppendInt(o.Key("tickDelay"), g.tickDelay);

    AppendText(o.Key("PlayerName"), g.PlayerName);
    AppendInt(o.Key("SpeedSetting"), g.SpeedSetting);
    AppendText(o.Key("speedText"), g.speedText);
    AppendBool(o.Key("SoundOff"), g.SoundOff);
    AppendInt(o.Key("CalibrationFactor"), g.CalibrationFactor);
    AppendInt(o.Key("measuredMicro"), g.measuredMicro);
    AppendInt(o.Key("measuredMilli"), g.measuredMilli);
    AppendInt(o.Key("measuredSeconds"), g.measuredSeconds);
    AppendInt(o.Key("graphMode"), g.graphMode);
    // Written as a number, so a space shows as 32.
    AppendInt(o.Key("LastKey"), g.LastKey);
    // The table has no count of its own, so its full range is written, rows still at their load
    // values included.
    AppendEntries(o.Key("HighScoreTable"), g.HighScoreTable, TableSize,
                  [](std::string& s, const HighScoreEntry& e) {
                    // This nested object writes to the same string and closes when the lambda
                    // returns, before the next separator.
                    JsonObject entry(s);
                    AppendText(entry.Key("name"), e.name);
                    AppendReal(entry.Key("score"), e.score);
                  });
  }
  return out;
}

}  // namespace zelmor

/*
 * Turns a recording into lines of text and such lines back into a Replay. Reading pulls one line
 * at a time, splits it into words and hands it to a strict reader, which stops at the first
 * mistake and names its line. The reader wants the version first, then the seed, then the other
 * items in any mixture, and the end line last. Writing builds each kind of line by itself, so a
 * recording can be made piece by piece or all at once from a finished Replay. The two directions
 * must agree on word order, number ranges and the words for endings, so a change to one needs the
 * same change to the other.
 */
#include "platform/host/replay_file.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <utility>

#include "platform/host/program.h"

namespace zelmor {

namespace {

// Poll counts and clocks stay far below what a signed 64-bit sum could overflow.
constexpr uint64_t kMaxCount = uint64_t{1} << 53;

// ReplayMismatch is left out, since it is the outcome of a replay and not of a recorded run; an
// end line that names it is refused.
constexpr std::array<EndReason, 4> kRecordedEnds = {EndReason::Halt, EndReason::KeysExhausted,
                                                    EndReason::TimeLimit, EndReason::WindowClosed};

// The blank-separated words of one line, a # and what follows left out. At most kMaxWords are kept;
// `count` tells how many there were.
constexpr std::size_t kMaxWords = 6;
// The words are views into the line, so they are good only as long as its characters are. The
// longest items, key and end, have five words; the sixth place is spare, and a higher `count` is
// enough to refuse a line.
struct Words {
  std::array<std::string_view, kMaxWords> word;
  std::size_t count = 0;
};

Words SplitWords(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A # ends the line even inside a word: "timer 5#6" has the two words "timer" and "5".
    if (c == '#') break;
    // A carriage return counts as a blank, so a file with Windows line ends reads the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') {
      ++end;
    }
    if (words.count < kMaxWords) words.word[words.count] = line.substr(i, end - i);
    // Counted even when not stored, so that the exact comparisons with `count` notice surplus
    // words.
    ++words.count;
    i = end;
  }
  return words;
}

// A decimal number from 0 to `limit`.
std::optional<uint64_t> Number(std::string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Testing after every digit also prevents overflow: the value is at most `limit` before the
    // next step, and ten times the largest limit, 2^53, fits easily in 64 bits. With limit 255,
    // "256" goes 2, 25, 256 and is refused at its last digit.
    if (value > limit) return std::nullopt;
  }
  return value;
}

std::string Shown(std::string_view word) {
  // A word from a damaged file can hold anything: show at most a few printable characters of it.
  std::string out;
  for (const char c : word.substr(0, 24)) {
    out += (c >= ' ' && c <= '~') ? c : '?';
  }
  if (word.size() > 24) out += "...";
  return out;
}

// Builds one Replay from lines given in file order. The three flags record how far the file has
// come, and each is set only after its line has passed every test. After a false result the Replay
// may be half filled, so the caller must stop there. The error string is held by reference and
// must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  // One line of the file, without its line feed; false (with the error set) on a mistake.
  bool TakeLine(std::string_view text) {
    // Blank and comment lines count too, so the number in a message is the one a text editor
    // shows.
    ++line_;
    return Line(SplitWords(text));
  }

  // Call it once, after the last line, as it moves the recording out. A missing seed needs no test
  // here: the end line is refused without one, so having the end implies having the seed.
  std::optional<Replay> Finish() {
    if (!haveVersion_) return Fail("not a ZELMOR replay: it must begin with \"zelmor-replay " +
                                   std::to_string(kReplayVersion) + "\"");
    if (!haveEnd_) return Fail("the recording stops without its end line (was the run cut short?)");
    return std::move(replay_);  // not a copy: a long recording is large
  }

  // The counts only save the vectors from growing step by step; wrong ones do not change the
  // result.
  void Reserve(std::size_t inputs, std::size_t readings) {
    replay_.inputs.reserve(inputs);
    replay_.timerReadings.reserve(readings);
  }

 private:
  // Returns nullopt so that Finish can return the call directly; the bool methods ignore the value
  // and return false themselves.
  std::nullopt_t Fail(const std::string& message) {
    error_ = "line " + std::to_string(line_) + ": " + message;
    return std::nullopt;
  }

  // The numbers of an item, each from 0 to its limit; false (with the error set) on a mistake.
  bool Numbers(const Words& w, const char* usage, std::initializer_list<uint64_t> limits, uint64_t* out) {
    // Checked first, so that every word read below exists. The word count includes the item's
    // name: "timer 5 6" has three words for two limits. `out` must have room for as many numbers
    // as there are limits.
    if (w.count != limits.size() + 1) {
      Fail(std::string(w.word[0]) + " needs " + std::to_string(limits.size()) + " numbers: " + usage);
      return false;
    }
    std::size_t i = 0;
    for (const uint64_t limit : limits) {
      const auto value = Number(w.word[i + 1], limit);
      if (!value) {
        Fail(std::string(w.word[0]) + ": \"" + Shown(w.word[i + 1]) + "\" is not a whole number from 0 to " +
             std::to_string(limit) + " (" + usage + ")");
        return false;
      }
      out[i++] = *value;
    }
    return true;
  }

  bool Line(const Words& w) {
    // Accepted anywhere, even before the version and after the end line; the empty line that
    // follows a last line feed depends on this.
    if (w.count == 0) return true;
    const std::string_view item = w.word[0];
    if (!haveVersion_) {
      if (item != "zelmor-replay" || w.count != 2) {
        Fail("not a ZELMOR replay: it must begin with \"zelmor-replay " + std::to_string(kReplayVersion) + "\"");
        return false;
      }
      const auto version = Number(w.word[1], 1000000);
      if (!version || *version != kReplayVersion) {
        Fail("replay format version \"" + Shown(w.word[1]) + "\" is not known (this program reads version " +
             std::to_string(kReplayVersion) + ")");
        return false;
      }
      haveVersion_ = true;
      return true;
    }
    if (haveEnd_) {
      Fail("nothing may follow the end line");
      return false;
    }
    // Stands before the seed test so that the first seed line can pass; a second one is refused in
    // Seed.
    if (item == "seed") return Seed(w);
    if (!haveSeed_) {
      Fail("the seed line must come before \"" + Shown(item) + "\"");
      return false;
    }
    if (item == "file") return File(w);
    if (item == "randomize") return Randomize(w);
    if (item == "timer") return Timer(w);
    if (item == "key" || item == "break") return Input(w);
    if (item == "end") return End(w);
    Fail("unknown item \"" + Shown(item) + "\" (expected seed, file, randomize, timer, key, break or end)");
    return false;
  }

  bool Seed(const Words& w) {
    if (haveSeed_) {
      Fail("a second seed line");
      return false;
    }
    // The word count is tested here, and a wrong one leaves `seed` empty, so the next condition
    // stops before it looks at the third word.
    const auto seed = w.count == 3 ? Number(w.word[1], 0xFFFFFFFFu) : std::nullopt;
    if (!seed || (w.word[2] != "fixed" && w.word[2] != "clock")) {
      Fail("seed needs a number from 0 to 4294967295 and \"fixed\" or \"clock\"");
      return false;
    }
    replay_.seed = static_cast<uint32_t>(*seed);
    replay_.seedFixed = w.word[2] == "fixed";
    haveSeed_ = true;
    return true;
  }

  // The name is a single word, so it can hold neither a blank nor a #. Every mistake in the kind
  // or its value ends in the one message below, through `ok`.
  bool File(const Words& w) {
    ReplayFile file;
    file.name = w.count >= 3 ? std::string(w.word[1]) : std::string();
    const std::string_view kind = w.count >= 3 ? w.word[2] : std::string_view();
    bool ok = false;
    if (kind == "missing") {
      ok = w.count == 3;
    } else if (kind == "error") {
      const auto error = w.count == 4 ? Number(w.word[3], 255) : std::nullopt;
      file.state = ReplayFile::State::Error;
      file.error = error ? static_cast<int>(*error) : 0;
      // Error 0 is refused along with an unreadable number, as both leave 0 here.
      ok = file.error > 0;
    } else if (kind == "bytes") {
      file.state = ReplayFile::State::Bytes;
      // Three words mean a file that exists but is empty, which is how ReplayFileLine writes it.
      ok = w.count == 3 || (w.count == 4 && Hex(w.word[3], file.bytes));
    }
    if (!ok) {
      Fail("file needs a name and \"missing\", \"error N\" (1 to 255) or \"bytes HEX\" (at most " +
           std::to_string(kReplayFileBytes) + " bytes, two hexadecimal digits each)");
      return false;
    }
    // Each name may appear once, so a name leads to one starting content.
    for (const ReplayFile& other : replay_.files) {
      if (other.name == file.name) {
        Fail("a second file line for " + Shown(file.name));
        return false;
      }
    }
    replay_.files.push_back(std::move(file));
    return true;
  }

  // Takes lower-case digits only, as the writer makes them: "4a" becomes 4 * 16 + 10 = 74. The
  // size is tested before the resize, so an overlong line allocates nothing here. On a wrong digit
  // `bytes` is left partly filled, and the caller drops it.
  static bool Hex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0 || text.size() / 2 > kReplayFileBytes) return false;
    const auto digit = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bytes.resize(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
      if (high < 0 || low < 0) return false;
      bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
  }

  bool Randomize(const Words& w) {
    uint64_t v[1];
    if (!Numbers(w, "SEED", {0xFFFFFFFFu}, v)) return false;
    // Can be relied on here because Line lets no other item through before the seed line.
    if (replay_.seedFixed) {
      Fail("a randomize line, but the seed is fixed (Randomize keeps a fixed seed)");
      return false;
    }
    replay_.randomizeSeeds.push_back(static_cast<uint32_t>(v[0]));
    return true;
  }

  bool Timer(const Words& w) {
    uint64_t v[2];
    // The limits are what make the narrowing to 16 bits below lossless.
    if (!Numbers(w, "COUNT TICKS", {0xFFFF, 0xFFFF}, v)) return false;
    replay_.timerReadings.push_back(PitReading{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1])});
    return true;
  }

  // A break carries a count of checks where a key carries its code and scan code, so the words
  // after the poll count differ; the fields of the other kind keep their defaults.
  bool Input(const Words& w) {
    ReplayInput input;
    input.isBreak = w.word[0] == "break";
    uint64_t v[4];
    if (input.isBreak) {
      if (!Numbers(w, "POLLS CHECKS MICROS", {kMaxCount, kMaxCount, kMaxCount}, v)) return false;
      input.checks = static_cast<int64_t>(v[1]);
      input.micros = static_cast<int64_t>(v[2]);
    } else {
      if (!Numbers(w, "POLLS CODE SCAN MICROS", {kMaxCount, 255, 255, kMaxCount}, v)) return false;
      input.key = Keystroke{static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
      input.micros = static_cast<int64_t>(v[3]);
    }
    input.polls = static_cast<int64_t>(v[0]);
    // Polls and clock may stay equal, as with keys that arrive together, but may not go back.
    // After "key 7 65 30 900", a key at poll 7 and 900 microseconds is accepted, one at poll 6 or
    // at 899 is not. The checks of a break are not compared.
    if (!replay_.inputs.empty()) {
      const ReplayInput& last = replay_.inputs.back();
      if (input.polls < last.polls) {
        Fail("the poll count goes back from " + std::to_string(last.polls) + " to " + std::to_string(input.polls));
        return false;
      }
      if (input.micros < last.micros) {
        Fail("the clock goes back from " + std::to_string(last.micros) + " to " + std::to_string(input.micros));
        return false;
      }
    }
    replay_.inputs.push_back(input);
    return true;
  }

  bool End(const Words& w) {
    if (w.count != 5) {
      Fail("end needs REASON EXIT POLLS WAITS");
      return false;
    }
    bool known = false;
    for (const EndReason reason : kRecordedEnds) {
      // Compared with EndName's own words, so the reader and ReplayEndLine share one spelling.
      if (w.word[1] == EndName(reason)) {
        replay_.endReason = reason;
        known = true;
      }
    }
    if (!known) {
      Fail("end: \"" + Shown(w.word[1]) + "\" is not an ending (halt, keys-exhausted, time-limit, window-closed)");
      return false;
    }
    const auto exitCode = Number(w.word[2], 65535);
    const auto polls = Number(w.word[3], kMaxCount);
    const auto waits = Number(w.word[4], kMaxCount);
    if (!exitCode || !polls || !waits) {
      Fail("end needs an exit code from 0 to 65535, a poll count and a wait count");
      return false;
    }
    replay_.exitCode = static_cast<int>(*exitCode);
    replay_.endPolls = static_cast<int64_t>(*polls);
    replay_.endWaits = static_cast<int64_t>(*waits);
    // The poll counts do not decrease, so the last input has the highest and testing it covers
    // them all. An input at exactly the final count is accepted.
    if (!replay_.inputs.empty() && replay_.inputs.back().polls > replay_.endPolls) {
      Fail("the run ends after " + std::to_string(replay_.endPolls) + " polls, before its last input (after " +
           std::to_string(replay_.inputs.back().polls) + ")");
      return false;
    }
    haveEnd_ = true;
    return true;
  }

  std::string& error_;
  Replay replay_;
  std::size_t line_ = 0;
  bool haveVersion_ = false, haveSeed_ = false, haveEnd_ = false;
};

}  // namespace

// A cheap guess from the start of the line, without checking it: "keyboard" would count as an
// input too. That is enough, since the totals only reserve memory.
void CountReplayLine(std::string_view line, std::size_t& inputs, std::size_t& readings) {
  // A line of nothing but blanks makes find_first_not_of return npos; the minimum turns that into
  // the line's length, which leaves an empty view.
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  if (line.starts_with("key") || line.starts_with("break")) ++inputs;
  if (line.starts_with("timer")) ++readings;
}

// `nextLine` sets the view and returns true, or returns false when there are no more lines. A view
// has to last only until the next call, as the reader copies what it keeps. At the first mistake
// the remaining lines are not fetched.
std::optional<Replay> ParseReplayLines(const std::function<bool(std::string_view&)>& nextLine, std::size_t inputs,
                                       std::size_t readings, std::string& error) {
  Reader reader(error);
  reader.Reserve(inputs, readings);
  for (std::string_view line; nextLine(line);) {
    if (!reader.TakeLine(line)) return std::nullopt;
  }
  return reader.Finish();
}

namespace {

// The lines of a text, each without its line feed; after a last line feed, one empty line.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool operator()(std::string_view& line) {
    if (start_ > text_.size()) return false;
    std::size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(start_, end - start_);
    start_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t start_ = 0;
};

}  // namespace

// Goes through the text twice, first to count and then to parse, with a fresh TextLines each time
// because one that has run out does not start again.
std::optional<Replay> ParseReplay(std::string_view text, std::string& error) {
  std::size_t inputs = 0, readings = 0;
  TextLines counting(text);
  for (std::string_view line; counting(line);) CountReplayLine(line, inputs, readings);
  return ParseReplayLines(TextLines(text), inputs, readings, error);
}

// The comment line may stand above the version because the reader drops it before it looks for the
// first item. Nothing else may be written before these lines.
std::string ReplayHeaderLines(uint32_t seed, bool seedFixed) {
  return "# A recorded game of ZELMOR: zelmor --headless --replay FILE plays it again (docs/replay.md).\n"
         "zelmor-replay " + std::to_string(kReplayVersion) + "\n" +
         "seed " + std::to_string(seed) + (seedFixed ? " fixed\n" : " clock\n");
}

std::string ReplayFileLine(const ReplayFile& file) {
  std::string line = "file " + file.name;
  switch (file.state) {
    case ReplayFile::State::Missing: line += " missing"; break;
    case ReplayFile::State::Error: line += " error " + std::to_string(file.error); break;
    case ReplayFile::State::Bytes: {
      // The blank is added only when digits follow.
      line += file.bytes.empty() ? " bytes" : " bytes ";
      constexpr char kDigits[] = "0123456789abcdef";
      // Cut at the same limit that Hex tests, so the line written here is not refused for its
      // length.
      for (const char c : file.bytes.substr(0, kReplayFileBytes)) {
        // The cast matters where char is signed: a byte of 0xE9 would be negative and index
        // outside the digits. As 233 it gives 14 and 9, written "e9".
        line += kDigits[static_cast<uint8_t>(c) >> 4];
        line += kDigits[static_cast<uint8_t>(c) & 15];
      }
      break;
    }
  }
  return line + "\n";
}

ReplayLine ReplayRandomizeLine(uint32_t seed) {
  ReplayLine line;
  // snprintf cuts a line that would not fit instead of writing past the buffer, but a cut line
  // would lose its line feed, so ReplayLine::text must hold the longest possible one.
  std::snprintf(line.text, sizeof line.text, "randomize %lu\n", static_cast<unsigned long>(seed));
  return line;
}

ReplayLine ReplayTimerLine(PitReading reading) {
  ReplayLine line;
  std::snprintf(line.text, sizeof line.text, "timer %u %u\n", unsigned{reading.count}, unsigned{reading.ticks});
  return line;
}

// The order of the numbers is the one Reader::Input expects. Code 65 with scan code 30 at poll 12
// and 3500000 microseconds becomes "key 12 65 30 3500000".
ReplayLine ReplayInputLine(const ReplayInput& input) {
  ReplayLine line;
  if (input.isBreak) {
    std::snprintf(line.text, sizeof line.text, "break %lld %lld %lld\n", static_cast<long long>(input.polls),
                  static_cast<long long>(input.checks), static_cast<long long>(input.micros));
  } else {
    std::snprintf(line.text, sizeof line.text, "key %lld %u %u %lld\n", static_cast<long long>(input.polls),
                  unsigned{input.key.code}, unsigned{input.key.scan}, static_cast<long long>(input.micros));
  }
  return line;
}

// `reason` has to be one of kRecordedEnds for the line to be read back.
ReplayLine ReplayEndLine(EndReason reason, int exitCode, int64_t polls, int64_t waits) {
  ReplayLine line;
  std::snprintf(line.text, sizeof line.text, "end %s %d %lld %lld\n", EndName(reason), exitCode,
                static_cast<long long>(polls), static_cast<long long>(waits));
  return line;
}

// The header must come first and the end line last. Between them the kinds are grouped here, but
// the reader fills a separate list for each, so only the order within a kind matters.
std::string ReplayText(const Replay& replay) {
  std::string out = ReplayHeaderLines(replay.seed, replay.seedFixed);
  for (const ReplayFile& file : replay.files) out += ReplayFileLine(file);
  for (const uint32_t seed : replay.randomizeSeeds) out += ReplayRandomizeLine(seed).text;
  for (const PitReading& reading : replay.timerReadings) out += ReplayTimerLine(reading).text;
  for (const ReplayInput& input : replay.inputs) out += ReplayInputLine(input).text;
  out += ReplayEndLine(replay.endReason, replay.exitCode, replay.endPolls, replay.endWaits).text;
  return out;
}

}  // namespace zelmor

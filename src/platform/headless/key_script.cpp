// The key script language: see docs/headless.md for the user's side of it.
#include "platform/headless/key_script.h"

#include <array>
#include <cctype>

#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"

namespace zelmor {

namespace {

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

// A keystroke is a pair of character code and scan code. Ordinary keys carry the character with
// scan 0, extended keys character 0 with the scan code.
constexpr Keystroke Char(uint8_t code) { return Keystroke{code, 0}; }
constexpr Keystroke Extended(uint8_t scan) { return Keystroke{0, scan}; }

// Searched by ParseWord and ParseHold, comparing whole names without regard to case, so the order
// of the entries does not matter.
constexpr std::array kNamedKeys = {
    NamedKey{"Esc", Char(KeyEscape)},      NamedKey{"Enter", Char(KeyEnter)},
    NamedKey{"Space", Char(' ')},          NamedKey{"Backspace", Char(KeyBackspace)},
    NamedKey{"Tab", Char(KeyTab)},         NamedKey{"Up", Extended(ScanUp)},
    NamedKey{"Down", Extended(ScanDown)},  NamedKey{"Left", Extended(ScanLeft)},
    NamedKey{"Right", Extended(ScanRight)}, NamedKey{"Home", Extended(ScanHome)},
    NamedKey{"End", Extended(ScanEnd)},    NamedKey{"PgUp", Extended(ScanPgUp)},
    NamedKey{"PgDn", Extended(ScanPgDn)},  NamedKey{"Ins", Extended(ScanIns)},
    NamedKey{"Del", Extended(ScanDel)},    NamedKey{"F1", Extended(ScanF1)},
    NamedKey{"F2", Extended(ScanF2)},      NamedKey{"F3", Extended(ScanF3)},
    NamedKey{"F4", Extended(ScanF4)},      NamedKey{"F5", Extended(ScanF5)},
    NamedKey{"F6", Extended(ScanF6)},      NamedKey{"F7", Extended(ScanF7)},
    NamedKey{"F8", Extended(ScanF8)},      NamedKey{"F9", Extended(ScanF9)},
    NamedKey{"F10", Extended(ScanF10)},    NamedKey{"F11", Extended(ScanF11)},
    NamedKey{"F12", Extended(ScanF12)},
};

// Waits beyond this are surely a typing mistake, and keeping them small keeps the clock far from overflow.
constexpr int64_t kMaxWaitMs = 1'000'000'000;

// The casts to unsigned char are needed: tolower is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool StartsWithWord(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() && SameWord(word.substr(0, prefix.size()), prefix);
}

// A whole number in decimal or 0x hexadecimal, at most `limit`.
std::optional<int64_t> ParseNumber(std::string_view digits, int64_t limit) {
  // "0x" alone is too short for the hexadecimal branch and fails at the 'x' as a decimal. "0x1F"
  // becomes 1, then 1 * 16 + 15 = 31.
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // Catches a word that stops at its colon, such as "wait:".
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char ch : digits) {
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(ch))) {
      digit = std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Testing after each digit keeps `value` within `limit` before it is multiplied again, so a
    // long row of digits cannot overflow. With limit 255, "256" goes 2, 25, 256 and is refused.
    if (value > limit) return std::nullopt;
  }
  return value;
}

// The CP437 code that shows `c`, for characters typed into a script as UTF-8.
std::optional<uint8_t> Cp437Code(char32_t c) {
  // Printable ASCII has the same codes in CP437, so the common case needs no search.
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  for (int code = 128; code < 256; ++code) {
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == c) return static_cast<uint8_t>(code);
  }
  // The low codes also have pictures in CP437, such as the heart at 3. They are tried after the
  // upper half, and 127 last.
  for (int code = 1; code < 32; ++code) {
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == c) return static_cast<uint8_t>(code);
  }
  if (Cp437ToUnicode(127) == c) return 127;
  return std::nullopt;
}

// Reads the text once, with pos_ moving forward. Run picks a method by the first character;
// keystrokes pass through AddKeys into the open group or straight into an arrival, and AddArrival
// gives each arrival the wait gathered before it. An error is noted by Fail and ends Run's loop.
// One Parser serves for one Run, which moves the script out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<KeyScript> Run(std::string& error) {
    // Room for one arrival and one keystroke a word (most are one of each): a long script then grows
    // without copying, and only what it fills takes memory.
    std::size_t words = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      // Counts the bytes that begin a word after a blank. The count is only an estimate: "ab cd"
      // in quotes counts as two words but makes one arrival of five keystrokes, and the vectors
      // grow if needed.
      if (static_cast<unsigned char>(text_[i]) > ' ' && (i == 0 || static_cast<unsigned char>(text_[i - 1]) <= ' ')) {
        ++words;
      }
    }
    script_.arrivals.reserve(words);
    script_.keys.reserve(words);
    // Each round either moves pos_ forward or fails, so the loop ends. ParseWord takes at least
    // one character, because blanks, '#', brackets and quotes have been dealt with before it is
    // called.
    while (!failed_) {
      SkipBlanksAndComments();
      if (pos_ >= text_.size()) break;
      const std::size_t start = pos_;
      const char ch = text_[pos_];
      if (ch == '[') {
        ++pos_;
        if (inGroup_) {
          Fail(start, "groups do not nest: '[' inside [ ]");
        } else {
          inGroup_ = true;
          groupStart_ = start;
          group_.clear();
        }
      } else if (ch == ']') {
        ++pos_;
        if (!inGroup_) {
          Fail(start, "']' without '['");
        } else {
          // AddKeys would put the keys back into the group, so the finished group goes to
          // AddArrival directly.
          inGroup_ = false;
          AddArrival(group_);
        }
      } else if (ch == '"') {
        ParseString();
      } else {
        ParseWord();
      }
    }
    // Reported at the opening bracket, since the end of the text would not show which group was
    // left open.
    if (!failed_ && inGroup_) Fail(groupStart_, "'[' is never closed");
    if (failed_) {
      error = error_;
      return std::nullopt;
    }
    // A wait with no keystroke after it has no arrival to belong to. `Up wait:500` leaves 500000
    // microseconds here, which the backend adds before it counts the script as used up.
    script_.trailingWaitMicros = pendingWaitMs_ * 1000;
    return std::move(script_);  // not a copy: a long script is large
  }

 private:
  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      const char ch = text_[pos_];
      // The newline itself is left for the blank branch. A '#' in a quoted string does not get
      // here, as ParseString takes the whole string.
      if (ch == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(ch))) {
        ++pos_;
      } else {
        return;
      }
    }
  }

  // Brackets, quotes and '#' end a word without a blank, so `Up[Down Left]` is the key Up and then
  // a group.
  static bool EndsWord(char ch) {
    return std::isspace(static_cast<unsigned char>(ch)) || ch == '[' || ch == ']' || ch == '"' || ch == '#';
  }

  void ParseWord() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !EndsWord(text_[pos_])) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);

    if (StartsWithWord(word, "wait:")) {
      if (inGroup_) {
        Fail(start, "wait: inside [ ] (the keystrokes of a group arrive together)");
        return;
      }
      // 5 is the length of "wait:"; "hold:" and "code:" are cut off the same way.
      const auto ms = ParseNumber(word.substr(5), kMaxWaitMs);
      if (!ms) {
        Fail(start, "bad wait \"" + std::string(word) + "\": give milliseconds, e.g. wait:500");
        return;
      }
      // Waits in a row add up: `wait:200 wait:300 Up` makes Up wait 500 ms. The total is checked
      // as well as each wait, and starts again from 0 at the next arrival.
      pendingWaitMs_ += *ms;
      if (pendingWaitMs_ > kMaxWaitMs) Fail(start, "waits add up to more than 1000000000 ms");
      return;
    }
    if (StartsWithWord(word, "hold:")) {
      ParseHold(start, word);
      return;
    }
    if (StartsWithWord(word, "code:")) {
      const auto code = ParseNumber(word.substr(5), 255);
      if (!code) {
        Fail(start, "bad code \"" + std::string(word) + "\": give 0-255, decimal or 0x..");
        return;
      }
      AddKeys({ScriptKey{Char(static_cast<uint8_t>(*code)), false}});
      return;
    }
    if (SameWord(word, "pause")) {
      if (inGroup_) {
        Fail(start, "pause inside [ ] (the key after it ends the pause, so it arrives on its own)");
        return;
      }
      // Pause must be the first and only key of its arrival, because the backend looks for it in
      // the first key alone.
      AddArrival({ScriptKey{Keystroke{}, false, true}});
      return;
    }
    if (SameWord(word, "break")) {
      // The keystroke stays empty: the backend presses Ctrl-Break for it and puts nothing into the
      // buffer. Unlike pause, it may stand in a group.
      AddKeys({ScriptKey{Keystroke{}, true}});
      return;
    }
    for (const NamedKey& named : kNamedKeys) {
      if (SameWord(word, named.name)) {
        AddKeys({ScriptKey{named.key, false}});
        return;
      }
    }
    Fail(start, "unknown key \"" + std::string(word) + "\" (write characters in quotes, e.g. \"" +
                    std::string(word) + "\")");
  }

  // hold:KEY:MS -- a key name, or one character, held down for MS milliseconds.
  void ParseHold(std::size_t start, std::string_view word) {
    // The hold time belongs to the whole arrival and the backend holds down its first key, so a
    // group has no place for it.
    if (inGroup_) {
      Fail(start, "hold: inside [ ] (a held key arrives on its own)");
      return;
    }
    const std::string_view rest = word.substr(5);
    // The last colon is the separator, so that the colon key itself can be held: in `hold:::500`
    // the rest is "::500", giving the name ":" and 500 ms.
    const std::size_t colon = rest.rfind(':');
    const std::string_view name = colon == std::string_view::npos ? rest : rest.substr(0, colon);
    const auto ms = colon == std::string_view::npos ? std::nullopt : ParseNumber(rest.substr(colon + 1), kMaxWaitMs);
    std::optional<Keystroke> key;
    for (const NamedKey& named : kNamedKeys) {
      if (SameWord(name, named.name)) key = named.key;
    }
    // None of the key names is a single character, so this cannot clash with the table. A space
    // does not pass; it is held by its name, Space.
    if (!key && name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) key = Char(static_cast<uint8_t>(name[0]));
    if (!ms || !key) {
      Fail(start, "bad hold \"" + std::string(word) + "\": give a key and milliseconds, e.g. hold:Left:2000");
      return;
    }
    AddArrival({ScriptKey{*key, false}});
    // One key was just passed, so AddArrival did append and back() is that arrival. With 0 ms the
    // backend treats it as an ordinary key press.
    script_.arrivals.back().holdMicros = *ms * 1000;
  }

  void ParseString() {
    const std::size_t start = pos_;
    ++pos_;  // the opening quote
    // Outside a group the whole string becomes one arrival: its characters come together, not one
    // after another in time.
    std::vector<ScriptKey> keys;
    for (;;) {
      // Stopping at the end of the line reports a forgotten quote where it was left out, instead
      // of taking the following lines as text.
      if (pos_ >= text_.size() || text_[pos_] == '\n') {
        Fail(start, "string not closed on its line");
        return;
      }
      // Kept because DecodeUtf8 moves pos_ on, while a character missing from the code page must
      // be reported at its first byte.
      const std::size_t at = pos_;
      const unsigned char ch = static_cast<unsigned char>(text_[pos_]);
      if (ch == '"') {
        ++pos_;
        break;
      }
      if (ch == '\\') {
        if (pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
          keys.push_back(ScriptKey{Char(static_cast<uint8_t>(text_[pos_ + 1])), false});
          pos_ += 2;
          continue;
        }
        Fail(at, "unknown escape in string: only \\\" and \\\\ (use code:N or a key name for others)");
        return;
      }
      if (ch < 0x20 || ch == 0x7F) {
        Fail(at, "control character in string (use a key name or code:N)");
        return;
      }
      const auto c = DecodeUtf8();
      if (!c) {
        Fail(at, "not valid UTF-8 in string");
        return;
      }
      const auto code = Cp437Code(*c);
      if (!code) {
        Fail(at, "character not in code page 437 (use code:N)");
        return;
      }
      keys.push_back(ScriptKey{Char(*code), false});
    }
    AddKeys(keys);
  }

  // Reads one UTF-8 character at pos_ and moves past it.
  std::optional<char32_t> DecodeUtf8() {
    const unsigned char lead = static_cast<unsigned char>(text_[pos_]);
    int extra;
    char32_t c;
    // The top bits of the first byte tell how many bytes follow. For C3 A9, C3 gives one more byte
    // and c = 3; A9 adds its low six bits, 29 hex, and (3 << 6) | 29 hex is E9 hex.
    if (lead < 0x80) {
      extra = 0, c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07u;
    } else {
      return std::nullopt;
    }
    // The character must end inside the text, so that the loop below can read its bytes without
    // further checks.
    if (pos_ + static_cast<std::size_t>(extra) >= text_.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
      const unsigned char next = static_cast<unsigned char>(text_[pos_ + static_cast<std::size_t>(i)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3Fu);
    }
    // Moved only once the whole character has proved valid.
    pos_ += static_cast<std::size_t>(extra) + 1;
    return c;
  }

  void AddKeys(const std::vector<ScriptKey>& keys) {
    if (inGroup_) {
      group_.insert(group_.end(), keys.begin(), keys.end());
    } else {
      AddArrival(keys);
    }
  }

  // An empty string or group adds nothing; its wait carries over to the next keystroke.
  void AddArrival(const std::vector<ScriptKey>& keys) {
    // Returning before the wait is used is what carries it over.
    if (keys.empty()) return;
    KeyArrival arrival;
    arrival.waitMicros = pendingWaitMs_ * 1000;
    // An index rather than a pointer, because the key vector may move as it grows. For `"ab"
    // wait:200 Up` the arrivals are keys 0 and 1 with no wait, then key 2 after 200000
    // microseconds.
    arrival.firstKey = static_cast<uint32_t>(script_.keys.size());
    arrival.keyCount = static_cast<uint32_t>(keys.size());
    script_.keys.insert(script_.keys.end(), keys.begin(), keys.end());
    script_.arrivals.push_back(arrival);
    pendingWaitMs_ = 0;
  }

  void Fail(std::size_t at, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": " + message;
  }

  // Only a view: the caller's text must stay alive while the parser runs.
  std::string_view text_;
  std::size_t pos_ = 0;
  KeyScript script_;
  // Milliseconds waited since the last arrival was added.
  int64_t pendingWaitMs_ = 0;
  bool inGroup_ = false;
  std::size_t groupStart_ = 0;
  std::vector<ScriptKey> group_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

// `error` is written only when the result is nullopt. The text may be freed afterwards, as the
// script holds key codes and times of its own.
std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string& error) {
  return Parser(text).Run(error);
}

}  // namespace zelmor

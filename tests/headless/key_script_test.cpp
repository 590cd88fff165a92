// The key script language: what each script means, and the messages for the ones that mean nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/key_script.h"

namespace zelmor {
namespace {

// "wait:keys | wait:keys ; trailing": keys as codes, an extended key as 0/scan, Ctrl-Break as "break".
std::string Describe(const KeyScript& script) {
  std::string out;
  for (const KeyArrival& arrival : script.arrivals) {
    // Every arrival writes at least its wait, as in "0:", so the text is empty only before the
    // first one and the separator never leads.
    if (!out.empty()) out += " | ";
    // Waits are kept in microseconds and shown in whole milliseconds: wait:100 is 100000 here and
    // prints as "100:". The division drops any smaller remainder.
    out += std::to_string(arrival.waitMicros / 1000) + ":";
    const std::span<const ScriptKey> keys = script.KeysOf(arrival);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const ScriptKey& key = keys[i];
      out += i == 0 ? "" : " ";
      // The break flag is tested before the codes, so a break never prints as a number.
      if (key.isBreak) {
        // Both halves of the test matter: Up has code 0 and scan 72 and gives "0/72", while code:0
        // has no scan code and falls through to a plain "0".
        out += "break";
      } else if (key.key.code == 0 && key.key.scan != 0) {
        out += "0/" + std::to_string(key.key.scan);
      } else {
        out += std::to_string(key.key.code);
      }
    }
    if (arrival.holdMicros != 0) out += " held " + std::to_string(arrival.holdMicros / 1000);
  }
  // A wait after the last key belongs to no arrival, so it is shown apart: "a" and then wait:300
  // gives "0:97 ; 300".
  if (script.trailingWaitMicros != 0) out += " ; " + std::to_string(script.trailingWaitMicros / 1000);
  return out;
}

struct GoodCase {
  const char* script;
  const char* meaning;
};

// A quoted string or a bracket group is one arrival, and other keys arrive one by one. Waits add
// up until the next key, even across an empty string or group: wait:10 wait:20 "a" gives "30:97".
TEST(KeyScript, ScriptsMeanTheirKeystrokesAndWaits) {
  const GoodCase cases[] = {
      {"", ""},
      {"  # only a comment\n", ""},
      {"\"ab\"", "0:97 98"},
      {"wait:100 \"ab\" wait:50 Up [Enter Esc] wait:20 code:0x41", "100:97 98 | 50:0/72 | 0:13 27 | 20:65"},
      {"Esc Enter Space Backspace Tab", "0:27 | 0:13 | 0:32 | 0:8 | 0:9"},
      {"Up Down Left Right", "0:0/72 | 0:0/80 | 0:0/75 | 0:0/77"},
      {"Home End PgUp PgDn Ins Del", "0:0/71 | 0:0/79 | 0:0/73 | 0:0/81 | 0:0/82 | 0:0/83"},
      {"F1 F2 F10 F11 F12", "0:0/59 | 0:0/60 | 0:0/68 | 0:0/133 | 0:0/134"},
      {"enter ESC pgup", "0:13 | 0:27 | 0:0/73"},
      {"\"a\\\"b\\\\c\"", "0:97 34 98 92 99"},
      {"\"#\" # a comment \"b\"\n\"c\"", "0:35 | 0:99"},
      {"\"a\"#x\n\"b\"", "0:97 | 0:98"},
      {"wait:10 wait:20 \"a\"", "30:97"},
      {"wait:100 \"\" [ ] \"a\"", "100:97"},
      {"\"a\" wait:300", "0:97 ; 300"},
      {"code:0 code:255 code:0xFF code:0x1b", "0:0 | 0:255 | 0:255 | 0:27"},
      {"break \"a\" wait:5 [\"b\" break]", "0:break | 0:97 | 5:98 break"},
      {"[\"ab\"Enter]Tab", "0:97 98 13 | 0:9"},
      {"\"Jürgen é\"", "0:74 129 114 103 101 110 32 130"},
      {"\"x\"\"y\"", "0:120 | 0:121"},
      {"wait:5 hold:Left:2000 hold:a:300 HOLD:esc:0x10", "5:0/75 held 2000 | 0:97 held 300 | 0:27 held 16"},
  };
  for (const GoodCase& c : cases) {
    std::string error;
    const auto script = ParseKeyScript(c.script, error);
    // The assertion leaves the test at the first script that fails to parse, because the next line
    // dereferences the result.
    ASSERT_TRUE(script.has_value()) << c.script << ": " << error;
    EXPECT_EQ(Describe(*script), c.meaning) << c.script;
  }
}

struct BadCase {
  const char* script;
  const char* message;  // the error starts with the place and holds this
};

// Columns count from 1, so in "a" Foo the name starts at column 5. An unclosed string or group is
// placed at its opening sign, a bad escape or character at its own position inside the string.
TEST(KeyScript, MistakesAreReportedWithTheirPlace) {
  const BadCase cases[] = {
      {"\"abc", "line 1, column 1: string not closed on its line"},
      {"\"ab\ncd\"", "line 1, column 1: string not closed on its line"},
      {"\"a\" Foo", "line 1, column 5: unknown key \"Foo\""},
      {"a", "line 1, column 1: unknown key \"a\" (write characters in quotes"},
      {"\"a\"\n  Bogus", "line 2, column 3: unknown key \"Bogus\""},
      {"code:256", "line 1, column 1: bad code"},
      {"code:x", "bad code"},
      {"code:", "bad code"},
      {"code:0x", "bad code"},
      {"wait:", "bad wait"},
      {"wait:-5 \"a\"", "bad wait"},
      {"wait:10ms", "bad wait"},
      {"wait:99999999999 \"a\"", "bad wait"},
      {"[ \"a\" [ \"b\" ] ]", "line 1, column 7: groups do not nest"},
      {"\"a\" ]", "line 1, column 5: ']' without '['"},
      {"Enter [ \"a\"", "line 1, column 7: '[' is never closed"},
      {"[ wait:10 \"a\" ]", "line 1, column 3: wait: inside [ ]"},
      {"\"a\\nb\"", "line 1, column 3: unknown escape"},
      {"\"\xE2\x82\xAC\"", "line 1, column 2: character not in code page 437"},
      {"\"\xFF\"", "not valid UTF-8"},
      {"\"a\tb\"", "control character"},
      {"[ hold:Left:100 ]", "line 1, column 3: hold: inside [ ]"},
      {"[ pause ]", "line 1, column 3: pause inside [ ]"},
      {"hold:Left", "bad hold"},
      {"hold:Lft:100", "bad hold"},
      {"hold:ab:100", "bad hold"},
      {"hold:Left:-1", "bad hold"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    const auto script = ParseKeyScript(c.script, error);
    EXPECT_FALSE(script.has_value()) << c.script;
    // The message is searched for anywhere in the error, so a case may give just a part of it,
    // such as "bad code".
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave: " << error;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It holds the cases that name no place to giving one too.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace zelmor

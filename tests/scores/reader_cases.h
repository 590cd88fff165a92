// The high-score file's reader, case by case: the bytes of a file and the table they give, or the
// run-time error that ends the program. The native tests (high_score_file_test.cpp) and the web page's
// build (tests/web/wasm/reader_cases.cpp, run with node) check every case, so that both builds read
// every table the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/program_end.h"
#include "scores/high_scores.h"

namespace zelmor::reader_cases {

struct Entry {
  std::string name;
  double score;
  bool operator==(const Entry&) const = default;
};

struct Case {
  std::string what;
  std::string bytes;
  std::vector<Entry> table;  // when it reads
  int exitCode = -1;         // the run-time error that ends the program, or -1
};

inline std::string DefaultFile() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "NoName\r\n 0.0000000000E+00\r\n";
  return text;
}

inline std::vector<Case> Cases() {
  const std::string longName(300, 'n');
  const std::vector<Entry> empty(7, Entry{"", 0});
  std::vector<Case> cases = {
      {"the default file", DefaultFile(), std::vector<Entry>(7, Entry{"NoName", 0})},
      {"a name of 300 characters keeps 255, its score is still the next line",
       longName + "\r\n 1.2300000000E+03\r\nB\r\n5\r\n",
       {{longName.substr(0, 255), 1230}, {"B", 5}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"other notations and blanks before them",
       "A\r\n1230\r\nB\r\n1.23E3\r\nC\r\n\t\t 1230\r\nD\r\n+5\r\nE\r\n-7\r\nF\r\n12.5e-1\r\nG\r\n0\r\n",
       {{"A", 1230}, {"B", 1230}, {"C", 1230}, {"D", 5}, {"E", -7}, {"F", 1.25}, {"G", 0}}},
      {"the rest of a score's line is skipped", "A\r\n 42 points\r\nB\r\n7\tseven\r\n",
       {{"A", 42}, {"B", 7}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"an empty score line takes the next text as the number", "A\r\n\r\n17\r\nB\r\n3\r\n",
       {{"A", 17}, {"B", 3}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"a line end without its line feed", "A\r5\rB\r6\r",
       {{"A", 5}, {"B", 6}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"Ctrl-Z ends the file", "A\r\n5\r\nB\x1A\r\n6\r\nC\r\n7\r\n",
       {{"A", 5}, {"B", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"a file that ends early", "A\r\n5", {{"A", 5}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"an empty file", "", empty},
      {"lines beyond the fourteenth are not read", DefaultFile() + "junk\r\njunk\r\n",
       std::vector<Entry>(7, Entry{"NoName", 0})},
      {"the empty score line reads the next name, which is no number", "A\r\n\r\nNoName\r\n 0.0000000000E+00\r\n",
       {}, 106},
      // A line longer than any text file's (a huge file without line ends) is not read through: the file
      // ends after 64 KiB of it, or of blanks before a score.
      {"a line of more than 64 KiB ends the file", "A\r\n5\r\n" + std::string(70000, 'x') + "\r\n6\r\nC\r\n7\r\n",
       {{"A", 5}, {std::string(255, 'x'), 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"a line of 64 KiB is still read through", "A\r\n5\r\n" + std::string(65000, 'x') + "\r\n6\r\nC\r\n7\r\n",
       {{"A", 5}, {std::string(255, 'x'), 6}, {"C", 7}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
      {"more than 64 KiB of blanks before a score end the file", "A\r\n" + std::string(70000, ' ') + "5\r\nB\r\n6\r\n",
       {{"A", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
  };
  // One score line each: what it reads as, or 106 when it is no number.
  const struct {
    const char* text;
    double score;
    int exitCode;
  } scores[] = {
      {"0.1", 0.1, -1},
      {".5", 0.5, -1},
      {"5.", 5, -1},
      {"00012", 12, -1},
      {"1E+05", 100000, -1},
      {"-0", 0, -1},
      {"0e999", 0, -1},
      {"9007199254740993", 9007199254740992.0, -1},  // halfway: to the even neighbour
      {"12345678901234567890123", 1.2345678901234568e22, -1},
      {"1.7976931348623157e308", 1.7976931348623157e308, -1},
      {"1e-310", 1e-310, -1},      // below the normal doubles, still not 0
      {"4.9e-324", 4.9e-324, -1},  // the smallest double
      {"1E-400", 0, 106},          // so small it would read as 0
      {"2e-324", 0, 106},
      {"1e999", 0, 106},  // beyond the largest double
      {"1.8e308", 0, 106},
      {"lots", 0, 106},
      {"12x", 0, 106},
      {"1e", 0, 106},
      {"inf", 0, 106},
      {"nan", 0, 106},
      {"+-5", 0, 106},
      {"$10", 0, 106},
      {".", 0, 106},
      {"1,5", 0, 106},
      {"0x10", 0, 106},
      {"1.5.5", 0, 106},
  };
  for (const auto& s : scores) {
    Case c{std::string("the score ") + s.text, std::string("A\r\n") + s.text + "\r\n", {}, s.exitCode};
    if (s.exitCode < 0) c.table = {{"A", s.score}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}};
    cases.push_back(c);
  }
  return cases;
}

// What the reader makes of the case's bytes: its table, or the exit code it ended the program with.
inline Case Read(const Case& c) {
  Case got{c.what, c.bytes, {}, -1};
  HighScoreList table;
  try {
    ParseHighScores({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()}, table);
  } catch (const ProgramEnd& end) {
    got.exitCode = end.exitCode;
    return got;
  }
  for (int i = 1; i <= TableSize; ++i) got.table.push_back({std::string(table[i].name.view()), table[i].score});
  return got;
}

}  // namespace zelmor::reader_cases

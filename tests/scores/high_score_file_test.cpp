// The high-score file and table: the default file, the round trip, the lenient reader, the insertion, the
// number form, hard links, and the errors that end the program with the file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "high_score_file_fixture.h"

namespace zelmor {
namespace {

using namespace high_score_test;
namespace fs = std::filesystem;

// Drives the load, save and insert routines through the global Game.HighScoreTable and a real
// zelmrec.dta, and compares both the table in memory and the exact bytes on disk. LoadHighScores
// fills the table, EnterHighScore changes it and SaveHighScores writes it out, so tests that edit
// the table place the edit between the other two. Run-time errors show up either as a ProgramEnd
// exception or, in the write-access test, as the exit code of a child process.
TEST_F(HighScoreFile, MissingFileIsCreatedWithTheDefaultEntries) {
  LoadHighScores();
  EXPECT_EQ(FileText("zelmrec.dta"), DefaultFile());
  EXPECT_EQ(Entries(Game.HighScoreTable), std::vector<Entry>(7, Entry{"NoName", 0}));
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, NamesAndScoresSurviveASaveAndALoad) {
  // Each score has at most eleven significant digits, the number the file keeps, so the loaded
  // table can be compared for exact equality. The names cover an empty one, inner double blanks
  // and bytes above 7Fh.
  const std::vector<Entry> table = {{"Bob", 12345678901.0}, {"", 99999},  {"Alexandra the Gr", 1230},
                                    {"a b  c", 500},        {"NoName", 7}, {"\xE9l\xE8ve", 0.25},
                                    {"x", 0}};
  SetTable(table);
  SaveHighScores();
  // Resetting between the save and the load makes the comparison depend on what the file gives
  // back rather than on the entries SetTable left in memory.
  ResetGameState();
  LoadHighScores();
  EXPECT_EQ(Entries(Game.HighScoreTable), table);
  const char* scoreLines[] = {" 1.2345678901E+10", " 9.9999000000E+04", " 1.2300000000E+03", " 5.0000000000E+02",
                              " 7.0000000000E+00", " 2.5000000000E-01", " 0.0000000000E+00"};
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += table[i].name + "\r\n" + scoreLines[i] + "\r\n";
  EXPECT_EQ(FileText("zelmrec.dta"), expected);
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, AFolderInTheFilesPlaceIsError5) {
  fs::create_directory("zelmrec.dta");
  // -1 stands for "no error raised": if the load returns normally, the comparison with 5 fails.
  int exitCode = -1;
  try {
    LoadHighScores();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 5);
}

TEST_F(HighScoreFile, ScoresAreWrittenInSeventeenCharactersWithElevenDigitsRoundedHalfUp) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, " 0.0000000000E+00"},
      {-0.0, " 0.0000000000E+00"},
      {1230, " 1.2300000000E+03"},
      {7, " 7.0000000000E+00"},
      {-5, "-5.0000000000E+00"},
      {0.001, " 1.0000000000E-03"},
      {123456789012, " 1.2345678901E+11"},   // a dropped 2 rounds down
      {123456789016, " 1.2345678902E+11"},   // a dropped 6 rounds up
      {12345678900.5, " 1.2345678901E+10"},  // a dropped 5 rounds up, not to even
      {12345678902.5, " 1.2345678903E+10"},
      {-12345678900.5, "-1.2345678901E+10"},  // up in magnitude
      {99999999999.5, " 1.0000000000E+11"},  // the carry reaches the exponent
      {1e100, " 1.0000000000E+100"},
  };
  // The sign place is a blank for zero and positive values, which keeps two-digit exponents at
  // seventeen characters. A three-digit exponent makes the text one longer, as 1e100 shows.
  for (const auto& c : cases) EXPECT_EQ(ExponentText(c.value).view(), c.text) << c.value;
}

TEST_F(HighScoreFile, TheReaderIsLenientAndEveryScoreIsReadAsTheWebPageReadsIt) {
  // The same cases run in the web page's build (tests/web/wasm/reader_cases.cpp).
  for (const reader_cases::Case& c : reader_cases::Cases()) {
    SCOPED_TRACE(c.what);
    const reader_cases::Case got = reader_cases::Read(c);
    // Read leaves its table empty when the program ends, and so do the cases that expect 106. Both
    // comparisons therefore hold for failing cases as well as for those that read.
    EXPECT_EQ(got.exitCode, c.exitCode);
    EXPECT_EQ(got.table, c.table);
  }
}

// A result must be strictly greater to take a place. The new 500 goes below the old 500, and a 0
// does not displace the zero entries, so 0 and -3 leave the table unchanged.
TEST_F(HighScoreFile, ANewResultTakesThePlaceOfTheFirstEntryItBeats) {
  const std::vector<double> start = {900, 500, 300, 0, 0, 0, 0};
  const struct {
    double score;
    std::vector<Entry> expected;
  } cases[] = {
      {500, {{"o", 900}, {"o", 500}, {"new", 500}, {"o", 300}, {"o", 0}, {"o", 0}, {"o", 0}}},
      {1000, {{"new", 1000}, {"o", 900}, {"o", 500}, {"o", 300}, {"o", 0}, {"o", 0}, {"o", 0}}},
      {1, {{"o", 900}, {"o", 500}, {"o", 300}, {"new", 1}, {"o", 0}, {"o", 0}, {"o", 0}}},
      {0, {{"o", 900}, {"o", 500}, {"o", 300}, {"o", 0}, {"o", 0}, {"o", 0}, {"o", 0}}},
      {-3, {{"o", 900}, {"o", 500}, {"o", 300}, {"o", 0}, {"o", 0}, {"o", 0}, {"o", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    // The game's table counts from 1 and the vector from 0. The table is refilled for each case
    // because EnterHighScore changes it in place.
    for (int i = 1; i <= TableSize; ++i) {
      Game.HighScoreTable[i].name = "o";
      Game.HighScoreTable[i].score = start[i - 1];
    }
    EnterHighScore("new", c.score);
    EXPECT_EQ(Entries(Game.HighScoreTable), c.expected);
  }
  // A full table drops its last entry.
  SetTable({{"a", 7}, {"b", 6}, {"c", 5}, {"d", 4}, {"e", 3}, {"f", 2}, {"g", 1}});
  // 4.5 lies between 5 and 4, so it lands fourth; d, e and f move down one place and g falls off
  // the end.
  EnterHighScore("new", 4.5);
  EXPECT_EQ(Entries(Game.HighScoreTable),
            (std::vector<Entry>{{"a", 7}, {"b", 6}, {"c", 5}, {"new", 4.5}, {"d", 4}, {"e", 3}, {"f", 2}}));
}

TEST_F(HighScoreFile, EveryNameOfTheFileSeesTheNewTable) {
  SaveHighScores();
  fs::create_hard_link("zelmrec.dta", "other.dta");
  if (fs::hard_link_count("zelmrec.dta") != 2u) GTEST_SKIP() << "this system's C++ library counts no hard links";
  LoadHighScores();
  EnterHighScore("Ann", 300);
  SaveHighScores();
  // The first entry takes 24 bytes: three for the name, seventeen for the number and two for each
  // of the two line ends.
  EXPECT_EQ(FileText("other.dta").substr(0, 24), "Ann\r\n 3.0000000000E+02\r\n");
  EXPECT_EQ(FileText("other.dta"), FileText("zelmrec.dta"));
  // A save that put a fresh file in place of the old one would leave other.dta with the old table
  // and a count of 1.
  EXPECT_EQ(fs::hard_link_count("zelmrec.dta"), 2u);
}

TEST_F(HighScoreFile, AFileThatMayNotBeWrittenIsError5AndStaysAsItIs) {
  SaveHighScores();
  const std::string before = FileText("zelmrec.dta");
  fs::permissions(dir_, fs::perms::all);  // the folder may be written, the file not
  fs::permissions("zelmrec.dta", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The death test runs its statement in a child process, so giving up write access there does not
  // affect this process, which still has to read the file afterwards. The parentheses are escaped
  // because the expected message is a regular expression.
  EXPECT_EXIT(RunAndEnd([] {
                WithoutWriteAccess();
                LoadHighScores();
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(5), "run-time error 5: File access denied \\(file zelmrec.dta\\)");
  EXPECT_EQ(FileText("zelmrec.dta"), before);
  EXPECT_TRUE(OtherFiles().empty());
}

}  // namespace
}  // namespace zelmor

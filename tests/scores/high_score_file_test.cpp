// The high-score file and table: the default file, the round trip, the lenient reader, the insertion, the
// number form, and the errors that end the program with the file left as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"
#include "platform/dos/text_files.h"
#include "scores/high_scores.h"
#include "shell/game_state.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

std::string DefaultFile() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "NoName\r\n 0.0000000000E+00\r\n";
  return text;
}

void PutFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Entry {
  std::string name;
  double score;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << "{" << e.name << ", " << e.score << "}"; }

std::vector<Entry> Entries(const HighScoreList& table) {
  std::vector<Entry> entries;
  for (int i = 1; i <= TableSize; ++i) entries.push_back({std::string(table[i].name.view()), table[i].score});
  return entries;
}

void SetTable(const std::vector<Entry>& entries) {
  for (int i = 1; i <= TableSize; ++i) {
    Game.HighScoreTable[i].name = entries[i - 1].name;
    Game.HighScoreTable[i].score = entries[i - 1].score;
  }
}

// How the reader fills a table from these bytes, or the exit code it ended the program with.
struct Parsed {
  std::vector<Entry> entries;
  int exitCode = -1;
};
Parsed Parse(std::string_view bytes) {
  HighScoreList table;
  Parsed parsed;
  try {
    ParseHighScores({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, table);
  } catch (const ProgramEnd& end) {
    parsed.exitCode = end.exitCode;
    return parsed;
  }
  parsed.entries = Entries(table);
  return parsed;
}

// Each case in a fresh machine and game, in its own empty folder.
class HighScoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetGameState();
    previous_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: several checkouts may run the same case at the same time.
    dir_ = fs::temp_directory_path() / ("zelmor-scores-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  // Names in the folder besides the high-score file: no half-written new file may stay behind.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir_)) {
      if (item.path().filename() != "zelmrec.dta") names.push_back(item.path().filename().string());
    }
    return names;
  }
  fs::path dir_;

 private:
  fs::path previous_;
};

TEST_F(HighScoreFile, MissingFileIsCreatedWithTheDefaultEntries) {
  LoadHighScores();
  EXPECT_EQ(FileText("zelmrec.dta"), DefaultFile());
  EXPECT_EQ(Entries(Game.HighScoreTable), std::vector<Entry>(7, Entry{"NoName", 0}));
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, AnythingThatFailsTheExistenceTestIsMadeAnew) {
  // A link to nowhere cannot be looked at, so it counts as missing: the default file takes its place.
  fs::create_symlink("nowhere/zelmrec.dta", "zelmrec.dta");
  LoadHighScores();
  EXPECT_EQ(FileText("zelmrec.dta"), DefaultFile());
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, NamesAndScoresSurviveASaveAndALoad) {
  const std::vector<Entry> table = {{"Bob", 12345678901.0}, {"", 99999},  {"Alexandra the Gr", 1230},
                                    {"a b  c", 500},        {"NoName", 7}, {"\xE9l\xE8ve", 0.25},
                                    {"x", 0}};
  SetTable(table);
  SaveHighScores();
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

TEST_F(HighScoreFile, ASaveReplacesTheFileButKeepsItsPermissionsAndItsLink) {
  fs::create_directory("shared");
  PutFile("shared/scores.dta", DefaultFile());
  fs::permissions("shared/scores.dta", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("shared/scores.dta", "zelmrec.dta");
  LoadHighScores();
  EnterHighScore("Ann", 300);
  SaveHighScores();
  EXPECT_TRUE(fs::is_symlink("zelmrec.dta"));
  EXPECT_EQ(FileText("shared/scores.dta").substr(0, 24), "Ann\r\n 3.0000000000E+02\r\n");
  EXPECT_EQ(fs::status("shared/scores.dta").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
}

TEST_F(HighScoreFile, AFolderInTheFilesPlaceIsError5) {
  fs::create_directory("zelmrec.dta");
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
  for (const auto& c : cases) EXPECT_EQ(ExponentText(c.value).view(), c.text) << c.value;
}

TEST_F(HighScoreFile, TheReaderIsLenient) {
  const std::string longName(300, 'n');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Entry> expected;
  } cases[] = {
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
      {"an empty file", "", std::vector<Entry>(7, Entry{"", 0})},
      {"lines beyond the fourteenth are not read", DefaultFile() + "junk\r\njunk\r\n",
       std::vector<Entry>(7, Entry{"NoName", 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Parsed parsed = Parse(c.bytes);
    EXPECT_EQ(parsed.exitCode, -1);
    EXPECT_EQ(parsed.entries, c.expected);
  }
}

TEST_F(HighScoreFile, AScoreThatIsNotANumberIsRunTimeError106) {
  const char* cases[] = {
      "A\r\nlots\r\n",
      "A\r\n\r\nNoName\r\n 0.0000000000E+00\r\n",  // the empty score line reads the next name
      "A\r\n12x\r\n",
      "A\r\n1e\r\n",
      "A\r\ninf\r\n",
      "A\r\nnan\r\n",
      "A\r\n+-5\r\n",
      "A\r\n$10\r\n",
      "A\r\n1e999\r\n",
      "A\r\n.\r\n",
  };
  for (const char* bytes : cases) EXPECT_EQ(Parse(bytes).exitCode, 106) << bytes;
}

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
    for (int i = 1; i <= TableSize; ++i) {
      Game.HighScoreTable[i].name = "o";
      Game.HighScoreTable[i].score = start[i - 1];
    }
    EnterHighScore("new", c.score);
    EXPECT_EQ(Entries(Game.HighScoreTable), c.expected);
  }
  // A full table drops its last entry.
  SetTable({{"a", 7}, {"b", 6}, {"c", 5}, {"d", 4}, {"e", 3}, {"f", 2}, {"g", 1}});
  EnterHighScore("new", 4.5);
  EXPECT_EQ(Entries(Game.HighScoreTable),
            (std::vector<Entry>{{"a", 7}, {"b", 6}, {"c", 5}, {"new", 4.5}, {"d", 4}, {"e", 3}, {"f", 2}}));
}

// The program's end in a child process, where `body` may lose the right to write: the exit code is the
// run-time error's number and standard error has the report.
void RunAndEnd(void (*body)()) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    std::fflush(stderr);
    _exit(end.exitCode);
  }
  _exit(0);
}

// As a user that may not write into the folder (root writes everywhere, so it becomes nobody).
void WithoutWriteAccess() {
  if (geteuid() == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
  }
}

TEST_F(HighScoreFile, AFolderThatCannotBeWrittenIsError5AndTheOldFileStays) {
  SetTable({{"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
  SaveHighScores();
  const std::string before = FileText("zelmrec.dta");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(RunAndEnd([] {
                WithoutWriteAccess();
                LoadHighScores();
                EnterHighScore("Cy", 5000);
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(5), "run-time error 5: File access denied \\(file zelmrec.dta\\)");
  EXPECT_EQ(FileText("zelmrec.dta"), before);
  EXPECT_TRUE(OtherFiles().empty());
  // With no file at all, making the default one fails the same way.
  fs::permissions(dir_, fs::perms::owner_all);
  fs::remove("zelmrec.dta");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  EXPECT_EXIT(RunAndEnd([] {
                WithoutWriteAccess();
                LoadHighScores();
              }),
              ::testing::ExitedWithCode(5), "run-time error 5");
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, AFileThatMayNotBeWrittenIsError5AndStaysAsItIs) {
  SaveHighScores();
  const std::string before = FileText("zelmrec.dta");
  fs::permissions(dir_, fs::perms::all);  // the folder may be written, the file not
  fs::permissions("zelmrec.dta", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EXIT(RunAndEnd([] {
                WithoutWriteAccess();
                LoadHighScores();
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(5), "run-time error 5: File access denied \\(file zelmrec.dta\\)");
  EXPECT_EQ(FileText("zelmrec.dta"), before);
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, AWriteThatFailsMidwayLeavesTheOldTableWhole) {
  // The disk fills up after a few lines of the new table: the old file must not have been cut short.
  SetTable({{"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
  SaveHighScores();
  const std::string before = FileText("zelmrec.dta");
  EXPECT_EXIT(RunAndEnd([] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{120, 120};  // bytes a file may grow to (the report to standard error fits)
                setrlimit(RLIMIT_FSIZE, &limit);
                LoadHighScores();
                EnterHighScore(std::string(15, 'z'), 9000);
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(101), "run-time error 101: Disk write error \\(file zelmrec.dta\\)");
  EXPECT_EQ(FileText("zelmrec.dta"), before);
  EXPECT_TRUE(OtherFiles().empty());
}

}  // namespace
}  // namespace zelmor

// The line under a run-time error's report: what it names, and how it is laid on the text screen.
#include "platform/sdl/error_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zelmor {
namespace {

std::string Row(const Machine& m, int row) {
  std::string text;
  for (int col = 0; col < kTextColumns; ++col) text += static_cast<char>(m.textBuffer[2 * ((row - 1) * kTextColumns + col)]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(RunErrorAdvice, NamesTheFileItsFolderAndWhatToDo) {
  struct Case {
    int code;
    const char* file;
    const char* says;
  } cases[] = {
      {5, "zelmrec.dta", "zelmrec.dta in /home/ann/.local/share/zelmor cannot be written: make it writable, or play with --data-dir DIR."},
      {106, "zelmrec.dta", "zelmrec.dta in /home/ann/.local/share/zelmor is damaged: move it away for a new table"},
#ifdef _WIN32
      {101, "E:\\stick\\zelmrec.dta", "zelmrec.dta in E:\\stick could not be written whole: free some space"},
#else
      {101, "/media/stick/zelmrec.dta", "zelmrec.dta in /media/stick could not be written whole: free some space"},
#endif
      {204, "", "Start the game again"},
  };
  for (const Case& c : cases) {
    const std::string advice = RunErrorAdvice(c.code, c.file, "/home/ann/.local/share/zelmor");
    EXPECT_EQ(advice.rfind(c.says, 0), 0u) << advice;
    EXPECT_TRUE(advice.ends_with(" Press a key to close.")) << advice;
  }
}

TEST(RunErrorAdvice, SaysWhatIsWrongWithANameThatIsNoFile) {
  namespace fs = std::filesystem;
  // A name of its own: several checkouts may run the same case at the same time.
  const fs::path dir = fs::temp_directory_path() / ("zelmor-advice-" + std::to_string(std::random_device()()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder" / "zelmrec.dta");
  fs::create_directories(dir / "fifo");
  const std::string folder = (dir / "folder").string();
  EXPECT_NE(RunErrorAdvice(5, "zelmrec.dta", folder).find("zelmrec.dta in " + folder + " is a folder, not a file: move it away"),
            std::string::npos);
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "fifo" / "zelmrec.dta").c_str(), 0600), 0);
  EXPECT_NE(RunErrorAdvice(5, (dir / "fifo" / "zelmrec.dta").string(), "/").find("is a FIFO (named pipe), not a file"),
            std::string::npos);
#endif
  EXPECT_NE(RunErrorAdvice(5, "zelmrec.dta", (dir / "none").string()).find("make it writable"), std::string::npos);
  fs::remove_all(dir);
}

TEST(WriteBelow, WrapsAtWordsUnderTheCursorAndScrollsAtTheBottom) {
  auto m = std::make_unique<Machine>();
  for (int i = 0; i < kTextBufferBytes; i += 2) m->textBuffer[i] = ' ';
  const std::string words = "alpha " + std::string(76, 'b') + " gamma delta";
  m->cursorRow = 2;
  m->cursorCol = 1;
  WriteBelow(*m, words, 0x0E);
  EXPECT_EQ(Row(*m, 2), "alpha");
  EXPECT_EQ(Row(*m, 3), std::string(76, 'b'));
  EXPECT_EQ(Row(*m, 4), "gamma delta");
  EXPECT_EQ(m->textBuffer[2 * (3 * kTextColumns) + 1], 0x0E);
  EXPECT_EQ(m->cursorRow, 5);

  // On the last row, with the cursor inside a line: the line goes under it, and the screen scrolls up as
  // the console's does, once for the new row and once for the cursor's row after it.
  m->textBuffer[0] = 'X';
  m->cursorRow = 25;
  m->cursorCol = 7;
  WriteBelow(*m, "one two", 0x0E);
  EXPECT_EQ(Row(*m, 1), std::string(76, 'b'));
  EXPECT_EQ(Row(*m, 23), "");
  EXPECT_EQ(Row(*m, 24), "one two");
  EXPECT_EQ(m->cursorRow, 25);
}

}  // namespace
}  // namespace zelmor

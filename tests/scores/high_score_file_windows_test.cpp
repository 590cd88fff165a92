// The high-score file on Windows: a save that replaces the old file keeps its attributes, and the new
// files that stopped saves left behind go while a running game's stays.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "high_score_file_fixture.h"

namespace zelmor {
namespace {

using namespace high_score_test;
namespace fs = std::filesystem;

TEST(HighScoreFileOnPosix, IsTestedOnLinux) {
  GTEST_SKIP() << "symbolic links, owners, groups and modes, devices, FIFOs and sockets, saves stopped by a "
                  "signal and a file size limit are POSIX's: high_score_file_posix_test.cpp tests them on Linux";
}

TEST_F(HighScoreFile, ASaveReplacesTheFileAndKeepsItsAttributes) {
  SaveHighScores();
  ASSERT_TRUE(SetFileAttributesW(L"zelmrec.dta", FILE_ATTRIBUTE_HIDDEN));
  if ((GetFileAttributesW(L"zelmrec.dta") & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no hidden mark (wine on a file system without extended attributes)";
  }
  LoadHighScores();
  EnterHighScore("Ann", 300);
  SaveHighScores();
  EXPECT_EQ(FileText("zelmrec.dta").substr(0, 24), "Ann\r\n 3.0000000000E+02\r\n");
  EXPECT_NE(GetFileAttributesW(L"zelmrec.dta") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, ASaveRemovesWhatAStoppedSaveLeftButNotWhatAnotherGameIsWriting) {
  SaveHighScores();
  // This process stands for a game that is still saving; no process has the id 999999996.
  const std::string mine = "zelmrec.dta." + std::to_string(GetCurrentProcessId()) + "-900.new";
  PutFile("zelmrec.dta.999999996-0.new", "NoName\r\n 0.00");
  PutFile(mine, "NoName\r\n 0.00");
  PutFile("zelmrec.dta.notes", "not a save's");
  LoadHighScores();
  SaveHighScores();
  std::vector<std::string> others = OtherFiles();
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<std::string>{mine, "zelmrec.dta.notes"}));
}

}  // namespace
}  // namespace zelmor

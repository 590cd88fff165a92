// The high-score file's tests: what every case needs (the table's texts, the reader, a program end in a
// child process) and the fixture that runs each case in a fresh machine and game in its own folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/program_end.h"
#include "platform/dos/text_files.h"
#include "platform/pc/machine.h"
#include "reader_cases.h"
#include "scores/high_scores.h"
#include "shell/game_state.h"

namespace zelmor::reader_cases {
inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.name << ", " << e.score << "}";
}
}  // namespace zelmor::reader_cases

namespace zelmor::high_score_test {

namespace fs = std::filesystem;

using reader_cases::DefaultFile;

inline void PutFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Entry = reader_cases::Entry;

inline std::vector<Entry> Entries(const HighScoreList& table) {
  std::vector<Entry> entries;
  for (int i = 1; i <= TableSize; ++i) entries.push_back({std::string(table[i].name.view()), table[i].score});
  return entries;
}

inline void SetTable(const std::vector<Entry>& entries) {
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
inline Parsed Parse(std::string_view bytes) {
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

// The program's end in a child process, where `body` may lose the right to write: the exit code is the
// run-time error's number and standard error has the report.
template <class Body>
void RunAndEnd(Body body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    std::fflush(stderr);
    _exit(end.exitCode);
  }
  _exit(0);
}

// As a user that may not write into the folder (root writes everywhere, so it becomes nobody; on Windows
// the read-only mark keeps every user out).
inline void WithoutWriteAccess() {
#ifndef _WIN32
  if (geteuid() == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
  }
#endif
}

// The file's text of a table, as the game writes it.
inline std::string TableText(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) text += e.name + "\r\n" + std::string(ExponentText(e.score).view()) + "\r\n";
  return text;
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
    // A file left read-only cannot be removed on Windows.
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(dir_, ignored)) {
      fs::permissions(item.path(), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow,
                      ignored);
    }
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

}  // namespace zelmor::high_score_test

// Where a recording can watch the files the program uses and a replay can stand in for them: the text
// files (text_files.h) ask the tap before they touch the named file. With no tap installed they use the
// disk's files.
#pragma once

#include <cstdint>
#include <string>

namespace zelmor {

// A file kept in memory instead of on the disk.
struct MemoryFile {
  enum class State : uint8_t { Missing, Error, Bytes };
  State state = State::Missing;
  int error = 0;      // Error: the error number that opening it gives
  std::string bytes;  // Bytes: its contents
};

class FileTap {
 public:
  virtual ~FileTap() = default;
  // The program is about to use the named file (its attributes, reading or writing it): the file in memory
  // it uses instead, or nullptr for the disk's.
  virtual MemoryFile* FileUse(const char* /*name*/) { return nullptr; }
};

// The tap in force; none installed: one that leaves every file on the disk.
FileTap& TheFileTap();
void InstallFileTap(FileTap* tap);

}  // namespace zelmor

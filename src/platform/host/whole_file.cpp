/*
 * Loads a file or standard input into a string under a size cap, and writes a string out as a
 * file's new contents. Reading rules out a folder first, then opens, copies in chunks and checks
 * the stream's end state last. A failure comes back as false with a message.
 */
#include "platform/host/whole_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/dos/host_files.h"
#include "platform/dos/program_end.h"

namespace zelmor {

namespace {

bool ReadStream(std::istream& in, std::size_t limit, std::string& text) {
  char chunk[1 << 16];
  text.clear();
  // The last read usually falls short and fails, so gcount is what saves its bytes. Input of
  // exactly `limit` bytes still passes.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    if (text.size() + got > limit) return false;
    text.append(chunk, got);
  }
  return true;
}

std::string Size(std::size_t limit) {
  return limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t limit, const std::string& what, std::string& text,
                   std::string& error) {
  const std::string name = what + " " + (path == "-" ? std::string("on standard input") : path);
  // Given an error code, the folder test does not throw; a missing name goes on to the failed
  // open.
  std::error_code failure;
  if (path != "-" && std::filesystem::is_directory(path, failure)) {
    error = "cannot read " + name + ": it is a folder";
    return false;
  }
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      error = "cannot read " + name;
      return false;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  if (!ReadStream(in, limit, text)) {
    error = "cannot read " + name + ": it goes on beyond " + Size(limit) + ", more than any such file holds";
    return false;
  }
  // The loop also stops on a read error, so only reaching the end counts as whole.
  if (in.bad() || !in.eof()) {
    error = "cannot read " + name + ": a read error";
    return false;
  }
  return true;
}

bool SaveWholeFile(const std::string& path, std::string_view text, std::string& error) {
  if (path.size() >= kHostPathLimit) {
    error = "cannot write " + path + ": the name is too long";
    return false;
  }
  HostSave save;
  int code = BeginSave(path.c_str(), save);
  if (code == 0) code = FinishSave(save, text.data(), text.size());
  AbandonSave(save);
  if (code == 0) return true;
  error = "cannot write " + path + ": " + std::string(RunErrorMeaning(code));
  return false;
}

}  // namespace zelmor

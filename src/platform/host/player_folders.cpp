/*
 * Settles which folder a run works in and moves the process there. An empty name means the current
 * folder to both functions, so the result of the first can go straight into the second.
 */
#include "platform/host/player_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/host/utf8_path.h"

namespace zelmor {

std::string ChooseDataFolder(const std::string& given, bool window, std::string_view dataFile) {
  if (!given.empty()) return given;
  if (!window) return {};
  std::error_code ec;
  if (std::filesystem::exists(PathOf(dataFile), ec)) return {};
  return PlayerDataHome();
}

bool EnterDataFolder(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  if (folder.empty()) return true;
  std::error_code ec;
  // A failure here does not decide the outcome: the directory test below does, and the code only
  // adds the system's reason to the message.
  fs::create_directories(PathOf(folder), ec);
  if (!fs::is_directory(PathOf(folder))) {
    error = "cannot make the data folder " + folder + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  fs::current_path(PathOf(folder), ec);
  if (ec) {
    error = "cannot enter the data folder " + folder + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace zelmor

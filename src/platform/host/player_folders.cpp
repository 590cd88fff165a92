#include "platform/host/player_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelmor {

namespace {

// $VARIABLE/zelmor when it names an absolute folder, else ~/`fallback`/zelmor.
std::string XdgFolder(const char* variable, const char* fallback) {
  namespace fs = std::filesystem;
  const char* base = std::getenv(variable);
  if (base != nullptr && fs::path(base).is_absolute()) return (fs::path(base) / "zelmor").string();
  const char* home = std::getenv("HOME");
  return (fs::path(home != nullptr && *home != '\0' ? home : ".") / fallback / "zelmor").string();
}

}  // namespace

std::string PlayerDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string PlayerSettingsHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string ChooseDataFolder(const std::string& given, bool window, std::string_view dataFile) {
  if (!given.empty()) return given;
  if (!window) return {};
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(dataFile), ec)) return {};
  return PlayerDataHome();
}

bool EnterDataFolder(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) {
    error = "cannot make the data folder " + folder + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter the data folder " + folder + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace zelmor

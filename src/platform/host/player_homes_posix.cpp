// Where a player's folders are on Linux and the other POSIX desktops: the XDG base directories.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/host/player_folders.h"

namespace zelmor {

namespace {

// $VARIABLE/zelmor when it names an absolute folder, else ~/`fallback`/zelmor. Always named whole: a run
// goes into its data folder before the window writes its settings, so a relative name (no HOME) would
// then point somewhere else.
std::string XdgFolder(const char* variable, const char* fallback) {
  namespace fs = std::filesystem;
  const char* base = std::getenv(variable);
  if (base != nullptr && fs::path(base).is_absolute()) return (fs::path(base) / "zelmor").string();
  const char* home = std::getenv("HOME");
  const fs::path given = home != nullptr && *home != '\0' ? fs::path(home) : fs::path(".");
  std::error_code ec;
  fs::path root = fs::absolute(given, ec);
  if (ec) root = given;
  return (root.lexically_normal() / fallback / "zelmor").string();
}

}  // namespace

std::string PlayerDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string PlayerSettingsHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string CurrentFolderAsShown() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return ".";
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) {
    const fs::path rest = here.lexically_relative(fs::path(home).lexically_normal());
    if (!rest.empty() && *rest.begin() != "..") return rest == "." ? "~" : (fs::path("~") / rest).string();
  }
  return here.string();
}

std::string_view PlayerDataHomeRule() {
  return "$XDG_DATA_HOME/zelmor (~/.local/share/zelmor when XDG_DATA_HOME is unset)";
}

}  // namespace zelmor

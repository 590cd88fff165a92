// Where a player's folders are on Windows: %APPDATA%\zelmor (the roaming application data, as Windows'
// own programs keep it) for the data and the settings alike.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/host/player_folders.h"
#include "platform/host/utf8_path.h"

namespace zelmor {

namespace {

// %APPDATA%, or the folder Windows knows as the roaming application data when the variable is unset.
std::filesystem::path AppData() {
  const wchar_t* named = _wgetenv(L"APPDATA");
  if (named != nullptr && std::filesystem::path(named).is_absolute()) return named;
  PWSTR known = nullptr;
  std::filesystem::path folder = ".";
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) folder = known;
  CoTaskMemFree(known);
  return folder;
}

}  // namespace

std::string PlayerDataHome() { return NameOf(AppData() / L"zelmor"); }

std::string PlayerSettingsHome() { return NameOf(AppData() / L"zelmor"); }

std::string CurrentFolderAsShown() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return ".";
  const std::filesystem::path rest = here.lexically_relative(AppData().lexically_normal());
  if (!rest.empty() && *rest.begin() != L"..") {
    return rest == L"." ? "%APPDATA%" : NameOf(std::filesystem::path(L"%APPDATA%") / rest);
  }
  return NameOf(here);
}

std::string_view PlayerDataHomeRule() { return "%APPDATA%\\zelmor"; }

}  // namespace zelmor

// Where a player's files live on the host: the data folder (the high-score file and the screenshots) and
// the settings folder. The game itself names its file relative to the current folder, as on DOS; a run
// goes into its data folder before the game starts, so the game never knows about folders.
#pragma once

#include <string>
#include <string_view>

namespace zelmor {

// The player's own data folder on this host: $XDG_DATA_HOME/zelmor, or ~/.local/share/zelmor when that
// is unset or not absolute. The one place that says where a player's data goes on a system.
std::string PlayerDataHome();

// The player's settings folder: $XDG_CONFIG_HOME/zelmor, or ~/.config/zelmor.
std::string PlayerSettingsHome();

// How this system names the player's data folder, as --help says it.
std::string_view PlayerDataHomeRule();
// (player_homes_posix.cpp; on Windows, player_homes_windows.cpp: both folders are %APPDATA%\zelmor.)

// The current folder as a player reads it in a short note: under the home folder as ~/... (on Windows
// under the roaming application data as %APPDATA%\...).
std::string CurrentFolderAsShown();

// The folder a run keeps its files in: `given` (--data-dir) when not empty; else, for the window, the
// current folder when it already holds `dataFile` (a game folder, as on DOS), otherwise PlayerDataHome();
// a headless run keeps the current folder. Empty: the current folder, nothing to enter.
std::string ChooseDataFolder(const std::string& given, bool window, std::string_view dataFile);

// Makes `folder` (and its parents) when missing and makes it the current folder. On failure returns
// false with the reason in `error` and the current folder unchanged.
bool EnterDataFolder(const std::string& folder, std::string& error);

}  // namespace zelmor

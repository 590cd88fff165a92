// The window's settings that last from one run to the next: $XDG_CONFIG_HOME/zelmor/zelmor.conf, plain
// "key = value" lines, "#" starting a comment. The window writes the file when the player changes a
// setting there (fullscreen, volume, mute); the command line's options win for their run and are never
// written. A file that cannot be read or understood gives one warning and the defaults, and is left as it
// is for the player to mend: that run writes nothing. Writing keeps the file's other lines and comments,
// and goes through a new file put in the old one's place, so the file is always whole.
#pragma once

#include <string>
#include <vector>

namespace zelmor {

struct Settings {
  int scale = 0;  // 1-8; 0: as large as fits the screen
  bool fullscreen = false;
  bool squarePixels = false;
  bool integerScale = false;
  int volume = 50;  // 0-100
  bool mute = false;
  bool operator==(const Settings&) const = default;
};

struct SettingsFile {
  std::string path;
  Settings values;                 // what the file says; the defaults for what it leaves out
  std::vector<std::string> lines;  // its lines as they were, written back around the values
  bool writable = true;            // false: the file is broken or unreadable and is not touched
};

// zelmor.conf in the player's settings folder.
std::string SettingsPath();

// Reads the settings at `path`. A missing file is the defaults; a broken or unreadable one gives the
// defaults, writable false, and the one warning in `warning` (else empty).
SettingsFile LoadSettings(const std::string& path, std::string& warning);

// Writes file.values to file.path (making its folder), in place of the old file in one step. Returns false
// with the reason in `error`; a file that is not writable is never written.
bool SaveSettings(SettingsFile& file, std::string& error);

}  // namespace zelmor

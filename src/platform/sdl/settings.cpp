/*
 * Reads "key = value" text into Settings and writes changed values back into the same lines.
 * Loading passes each line through Split, Find and Take and keeps the raw line; the first line
 * that fails gives up the whole file. Saving splits the kept lines again to find where each value
 * stands, puts the current one there, and adds the settings no line named. The table kKeys ties
 * both directions together, and the writable flag set while loading decides whether saving may go
 * ahead.
 */
#include "platform/sdl/settings.h"


#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/host/player_folders.h"
#include "platform/host/utf8_path.h"
#include "platform/sdl/settings_store.h"

namespace zelmor {

namespace {

constexpr std::size_t kLargestFile = 64 * 1024;  // a settings file is a few hundred bytes

enum class Key { Scale, Fullscreen, SquarePixels, IntegerScale, Volume, Mute };

struct KeyInfo {
  Key key;
  std::string_view name;
  std::string_view comment;  // written above the key when the file gets it
};

// The order here is the order in which missing settings are added to the file, and an entry's
// index is its place in the seen array of SaveSettings. Each comment must begin with "#", or the
// next load would refuse the line.
constexpr KeyInfo kKeys[] = {
    {Key::Scale, "scale", "# The window's size: 1 to 8 times 640x480 (640x350 with square pixels); 0 = as large as fits"},
    {Key::Fullscreen, "fullscreen", "# Start in fullscreen (Alt+Enter): yes or no"},
    {Key::SquarePixels, "square_pixels", "# Show the 640x350 picture with square pixels instead of at 4:3: yes or no"},
    {Key::IntegerScale, "integer_scale", "# Scale the picture by whole numbers only: yes or no"},
    {Key::Volume, "volume", "# The sound's volume, 0 to 100 (Alt+Plus and Alt+Minus)"},
    {Key::Mute, "mute", "# No sound (Alt+M): yes or no"},
};

constexpr std::string_view kHeading =
    "# ZELMOR's window settings. The game writes this file when you change a setting in the window;\n"
    "# options on the command line win for their run and are not written here.\n";

// Stripping "\r" lets lines that end in CR LF parse; the result is a view into the caller's text,
// not a copy.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A "key = value" line, its comment kept apart; nothing for blank and comment lines.
struct Entry {
  std::string_view key, value, comment;
};
// The first "#" ends the body even inside a value: "volume = 50  # loud" gives the key "volume",
// the value "50" and the comment "# loud". The parts are views into the line, which must outlive
// them; SaveSettings relies on this to find the value's position.
std::optional<Entry> Split(std::string_view line, bool& malformed) {
  malformed = false;
  const std::size_t hash = line.find('#');
  const std::string_view body = Trim(line.substr(0, hash));
  if (body.empty()) return std::nullopt;
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos) {
    malformed = true;
    return std::nullopt;
  }
  Entry entry{Trim(body.substr(0, equals)), Trim(body.substr(equals + 1)),
              hash == std::string_view::npos ? std::string_view{} : line.substr(hash)};
  return entry;
}

// Names match exactly, capitals included. The pointer leads into kKeys itself, so subtracting
// kKeys from it gives the entry's index.
const KeyInfo* Find(std::string_view name) {
  for (const KeyInfo& info : kKeys) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

std::optional<bool> ParseYesNo(std::string_view value) {
  if (value == "yes" || value == "true" || value == "on" || value == "1") return true;
  if (value == "no" || value == "false" || value == "off" || value == "0") return false;
  return std::nullopt;
}

// Digits only, so a sign or a space is refused. The limit of three characters keeps the sum at 999
// or less, so it cannot overflow: "050" is 50, but "0050" is refused.
std::optional<int> ParseWhole(std::string_view value, int low, int high) {
  if (value.empty() || value.size() > 3) return std::nullopt;
  int number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return std::nullopt;
  return number;
}

// Takes one value into `settings`; false when it is not one the key takes.
bool Take(Key key, std::string_view value, Settings& settings) {
  std::optional<bool> yes;
  std::optional<int> number;
  switch (key) {
    case Key::Scale: number = ParseWhole(value, 0, 8); break;
    case Key::Volume: number = ParseWhole(value, 0, 100); break;
    default: yes = ParseYesNo(value); break;
  }
  // Just one of the two was tried, by the kind of key; returning here leaves the settings
  // untouched and makes the dereferences below valid.
  if (!number && !yes) return false;
  switch (key) {
    case Key::Scale: settings.scale = *number; break;
    case Key::Volume: settings.volume = *number; break;
    case Key::Fullscreen: settings.fullscreen = *yes; break;
    case Key::SquarePixels: settings.squarePixels = *yes; break;
    case Key::IntegerScale: settings.integerScale = *yes; break;
    case Key::Mute: settings.mute = *yes; break;
  }
  return true;
}

// Gives a spelling that Take accepts again. A switch is written as yes or no, so a line that said
// "on" says "yes" after the next save.
std::string ValueText(Key key, const Settings& s) {
  auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  switch (key) {
    case Key::Scale: return std::to_string(s.scale);
    case Key::Volume: return std::to_string(s.volume);
    case Key::Fullscreen: return yesNo(s.fullscreen);
    case Key::SquarePixels: return yesNo(s.squarePixels);
    case Key::IntegerScale: return yesNo(s.integerScale);
    case Key::Mute: return yesNo(s.mute);
  }
  return {};
}

std::string Broken(const std::string& path, const std::string& why) {
  return path + ": " + why + "; playing with the default settings, and the file is left as it is";
}

}  // namespace

std::string SettingsPath() { return NameOf(PathOf(PlayerSettingsHome()) / "zelmor.conf"); }

SettingsFile LoadSettings(const std::string& path, std::string& warning) {
  namespace fs = std::filesystem;
  warning.clear();
  SettingsFile file;
  file.path = path;
  std::error_code ec;
  const fs::file_status status = fs::status(PathOf(path), ec);
  // A missing file is no fault: the result stays writable, so the first save can create it.
  if (status.type() == fs::file_type::not_found) return file;
  // Starts from fresh defaults, so values already taken from earlier lines are dropped too;
  // writable false then makes SaveSettings refuse.
  auto broken = [&](const std::string& why) {
    warning = Broken(path, why);
    SettingsFile defaults;
    defaults.path = path;
    defaults.writable = false;
    return defaults;
  };
  if (status.type() != fs::file_type::regular) return broken("not a file");
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return broken(std::string("cannot be read (") + std::strerror(errno) + ")");
  // Room for one byte over the limit is enough to tell a file that is too large from one of
  // exactly 65536 bytes, without reading the rest.
  std::string text(kLargestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail bits, which is the normal case, so only
  // the bad bit counts as an error.
  if (in.bad()) return broken("cannot be read");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLargestFile) return broken("is too large for a settings file");

  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    bool malformed = false;
    const std::optional<Entry> entry = Split(line, malformed);
    if (malformed) return broken(where + "not a \"key = value\" line");
    if (entry) {
      const KeyInfo* info = Find(entry->key);
      if (info == nullptr) return broken(where + "\"" + std::string(entry->key) + "\" is no setting");
      // When a key stands on several lines the last one wins; a later save writes the same value
      // into all of them.
      if (!Take(info->key, entry->value, file.values)) {
        return broken(where + "\"" + std::string(entry->value) + "\" is no value for " + std::string(info->name));
      }
    }
    // Blank and comment lines are kept as well, since saving rebuilds the file from this list.
    file.lines.push_back(line);
  }
  return file;
}

bool SaveSettings(SettingsFile& file, std::string& error) {
  namespace fs = std::filesystem;
  if (!file.writable) {
    error = file.path + " is left as it is";
    return false;
  }
  // The file's own lines with the values put in, then the settings it lacked, each with its comment.
  std::string text;
  bool seen[std::size(kKeys)] = {};
  if (file.lines.empty()) text = kHeading;
  for (const std::string& line : file.lines) {
    bool malformed = false;
    const std::optional<Entry> entry = Split(line, malformed);
    const KeyInfo* info = entry ? Find(entry->key) : nullptr;
    if (info == nullptr) {
      text += line + "\n";
      continue;
    }
    seen[info - kKeys] = true;
    // The player's line with only its value changed (a line's value is never empty): its spacing and
    // comment stay.
    const std::size_t at = static_cast<std::size_t>(entry->value.data() - line.data());
    // In "volume = 50  # loud" the value starts at 9 and is 2 long: the first 9 characters are
    // copied, the new value follows, then everything from 11 on.
    text.append(line, 0, at).append(ValueText(info->key, file.values)).append(line, at + entry->value.size());
    text += "\n";
  }
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    if (seen[k]) continue;
    text += std::string(kKeys[k].comment) + "\n" + std::string(kKeys[k].name) + " = " +
            ValueText(kKeys[k].key, file.values) + "\n";
  }

  // On failure the kept lines stay as they were, so a later save starts from the same text.
  if (!WriteSettingsText(file.path, text, error)) return false;
  // The lines now in the file, for the next change.
  file.lines.clear();
  std::istringstream written(text);
  for (std::string line; std::getline(written, line);) file.lines.push_back(line);
  return true;
}

}  // namespace zelmor

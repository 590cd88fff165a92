// The window's side of its lasting settings: the hotkeys that change the sound, and the settings file
// written when the player changes something there.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sdl/keymap.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/window_backend.h"

namespace zelmor {

namespace {

constexpr int kVolumeStep = 10;

void Write(SettingsFile* settings) {
  if (settings == nullptr || !settings->writable) return;
  std::string error;
  if (!SaveSettings(*settings, error)) std::fprintf(stderr, "zelmor: %s\n", error.c_str());
}

}  // namespace

void WindowBackend::ChangeSound(KeyAction action) {
  if (action == KeyAction::ToggleMute) {
    options_.mute = !options_.mute;
  } else {
    // A volume key is for hearing: it ends a mute as well.
    const int step = action == KeyAction::VolumeUp ? kVolumeStep : -kVolumeStep;
    options_.volume = std::min(100, std::max(0, (options_.volume + step) / kVolumeStep * kVolumeStep));
    options_.mute = false;
  }
  // Muted from the start, the sound card was never opened: it opens when the sound is first wanted.
  if (!options_.mute && !audio_.Tried()) audio_.Open(options_.volume, start_);
  audio_.SetLevel(options_.volume, options_.mute);
  const std::string said = options_.mute ? "sound off" : "volume " + std::to_string(options_.volume);
  std::fprintf(stderr, "zelmor: %s\n", said.c_str());
  TellPlayer(said);
  // Only what the player changed is kept: a volume given on the command line stays out of a mute.
  if (settings_ != nullptr) {
    if (action != KeyAction::ToggleMute) settings_->values.volume = options_.volume;
    settings_->values.mute = options_.mute;
  }
  Write(settings_);
}

void WindowBackend::RememberFullscreen(bool on) {
  if (settings_ == nullptr) return;
  settings_->values.fullscreen = on;
  Write(settings_);
}

}  // namespace zelmor

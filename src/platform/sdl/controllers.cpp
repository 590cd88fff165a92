/*
 * Turns SDL controller events into keystrokes. Open starts the subsystem and adds the pads already
 * present; after that each event goes through Translate, which looks buttons up in fixed tables
 * and returns at most one key action. Sticks and triggers report a stream of positions, so each
 * entry of pads_ remembers its last directions and pulls, and only a change yields a key. Entries
 * are matched by SDL's instance id, which stays with a pad while it is connected.
 */
#include "platform/sdl/controllers.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/pc/keyboard.h"

namespace zelmor {

namespace {

// The gap between the two thresholds keeps a stick or trigger resting near one of them from typing
// its key over and over.
constexpr int kPushed = 16384;  // of 32767: half way
constexpr int kBack = 8192;     // a quarter of the way

struct ButtonKey {
  SDL_GameControllerButton button;
  Keystroke key;
};

constexpr Keystroke Char(uint8_t code) { return Keystroke{code, 0}; }
constexpr Keystroke Extended(uint8_t scan) { return Keystroke{0, scan}; }

constexpr ButtonKey kDpad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Extended(ScanUp)},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Extended(ScanDown)},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Extended(ScanLeft)}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Extended(ScanRight)},
};
constexpr ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, Char(KeyEnter)},     {SDL_CONTROLLER_BUTTON_B, Char(KeyEscape)},
    {SDL_CONTROLLER_BUTTON_X, Char(' ')},          {SDL_CONTROLLER_BUTTON_START, Char(' ')},
    {SDL_CONTROLLER_BUTTON_Y, Char('Y')},          {SDL_CONTROLLER_BUTTON_BACK, Char('N')},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Char('S')}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Char('R')},
};
// The right stick's directions, as the d-pad's buttons name them.
constexpr ButtonKey kRightStick[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Char('1')},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Char('2')},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Char('3')}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Char('4')},
};
constexpr Keystroke kTriggerKeys[2] = {Char('5'), Char('0')};

const Keystroke* KeyOf(const ButtonKey* table, std::size_t count, int button) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].button == button) return &table[i].key;
  }
  return nullptr;
}

// A d-pad direction as a key of its own, apart from the keyboard's (whose numbers are SDL's scancodes).
int DpadKeyId(SDL_JoystickID pad, int button) { return -1 - (static_cast<int>(pad) * 32 + button); }

}  // namespace

// From the middle, (20000, -18000) gives right, since the larger axis wins and a tie goes to the
// horizontal. Easing back to (12000, 0) then keeps right, and (5000, 0) gives -1. Coming from the
// middle, (12000, 0) stays -1.
int StickDirection(int x, int y, int previous) {
  const int ax = std::abs(x), ay = std::abs(y);
  const int far = std::max(ax, ay);
  if (far < kBack) return -1;
  if (far < kPushed) return previous;
  if (ax >= ay) return x < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  return y < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
}

bool Controllers::Open() {
  // The window pauses the game while it is away; in front it takes the pads' events whatever the desktop
  // says about the focus (a display without a window manager gives the window none).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  started_ = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Add(i);
  return true;
}

void Controllers::Close() {
  // Pads are closed while the subsystem still runs; started_ then keeps the destructor's later
  // call from quitting it a second time.
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

Controllers::Pad* Controllers::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

void Controllers::Add(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // SDL counts opens of the same device, so closing the duplicate handle gives back one reference
  // and leaves the stored one usable.
  if (Find(id) != nullptr) {
    SDL_GameControllerClose(controller);  // opened already (it was there at the start)
    return;
  }
  Pad pad;
  pad.id = id;
  pad.controller = controller;
  pads_.push_back(pad);
}

PadInput Controllers::Translate(const SDL_Event& event) {
  switch (event.type) {
    // Here which is a device index, while in the removed event below it is an instance id.
    case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); return {};
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == event.cdevice.which; });
      if (it == pads_.end()) return {};
      SDL_GameControllerClose(it->controller);
      pads_.erase(it);
      return {PadInput::Kind::ReleaseAll, {}, 0};
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const int button = event.cbutton.button;
      if (const Keystroke* key = KeyOf(kDpad, std::size(kDpad), button)) {
        // The id is negative and differs per pad: button 11 gives -12 on pad 0 and -44 on pad 1,
        // so two pads holding the same direction count as two keys.
        return {down ? PadInput::Kind::Press : PadInput::Kind::Release, *key, DpadKeyId(event.cbutton.which, button)};
      }
      const Keystroke* key = KeyOf(kButtons, std::size(kButtons), button);
      if (key == nullptr || !down) return {};
      return {PadInput::Kind::Tap, *key, 0};
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      const int axis = event.caxis.axis;
      if (pad == nullptr || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return {};
      pad->axes[axis] = event.caxis.value;
      if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const int which = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        // The threshold depends on the state before: 17000 types the key, easing to 10000 still
        // counts as pulled, and only a value below 8192 lets the next pull type again.
        const bool pulled = event.caxis.value >= (pad->triggers[which] ? kBack : kPushed);
        const bool newly = pulled && !pad->triggers[which];
        pad->triggers[which] = pulled;
        return newly ? PadInput{PadInput::Kind::Tap, kTriggerKeys[which], 0} : PadInput{};
      }
      const bool left = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY;
      const int x = pad->axes[left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX];
      const int y = pad->axes[left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY];
      int& direction = left ? pad->left : pad->right;
      const int now = StickDirection(x, y, direction);
      const bool changed = now != direction && now >= 0;
      // Stored even when it is -1, so passing through the middle lets the same direction type
      // again.
      direction = now;
      if (!changed) return {};
      // Here now is one of the four d-pad buttons and both tables hold all four, so key is not
      // null.
      const Keystroke* key = KeyOf(left ? kDpad : kRightStick, 4, now);
      return {PadInput::Kind::Tap, *key, 0};
    }
    default: return {};
  }
}

}  // namespace zelmor

// Game controllers as the PC's keyboard: each button's key, and a virtual controller (SDL's virtual
// joystick) plugged in while the window runs, steering with its d-pad and left stick and typing with its
// buttons, its keys reaching the program's keyboard buffer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/host/program.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/sdl/controllers.h"
#include "test_host.h"

namespace zelmor {
namespace {

SDL_Event ButtonEvent(int button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<uint8_t>(button);
  return e;
}

TEST(Controllers, ButtonsGiveTheKeysTheScreensAskFor) {
  using Kind = PadInput::Kind;
  struct Case {
    int button;
    Kind kind;
    int code, scan;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Kind::Press, 0, ScanUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Kind::Press, 0, ScanDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Kind::Press, 0, ScanLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Kind::Press, 0, ScanRight},
      {SDL_CONTROLLER_BUTTON_A, Kind::Tap, KeyEnter, 0},
      {SDL_CONTROLLER_BUTTON_B, Kind::Tap, KeyEscape, 0},
      {SDL_CONTROLLER_BUTTON_X, Kind::Tap, ' ', 0},
      {SDL_CONTROLLER_BUTTON_START, Kind::Tap, ' ', 0},
      {SDL_CONTROLLER_BUTTON_Y, Kind::Tap, 'Y', 0},
      {SDL_CONTROLLER_BUTTON_BACK, Kind::Tap, 'N', 0},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Kind::Tap, 'S', 0},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Kind::Tap, 'R', 0},
      {SDL_CONTROLLER_BUTTON_GUIDE, Kind::None, 0, 0},
  };
  Controllers pads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const PadInput down = pads.Translate(ButtonEvent(c.button, true));
    EXPECT_EQ(down.kind, c.kind);
    EXPECT_EQ(down.key.code, c.code);
    EXPECT_EQ(down.key.scan, c.scan);
    // Only the d-pad is held as a key is; the other buttons type once.
    EXPECT_EQ(pads.Translate(ButtonEvent(c.button, false)).kind, c.kind == Kind::Press ? Kind::Release : Kind::None);
  }
  // The stick: past half way a direction, back within a quarter the middle, in between it stays.
  EXPECT_EQ(StickDirection(-20000, 3000, -1), SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(StickDirection(-12000, 3000, -1), -1);
  EXPECT_EQ(StickDirection(-12000, 3000, SDL_CONTROLLER_BUTTON_DPAD_LEFT), SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(StickDirection(5000, -7000, SDL_CONTROLLER_BUTTON_DPAD_LEFT), -1);
  EXPECT_EQ(StickDirection(10000, 30000, SDL_CONTROLLER_BUTTON_DPAD_LEFT), SDL_CONTROLLER_BUTTON_DPAD_DOWN);
}

std::vector<int> gCodes;

// Plugs in a virtual controller, plays it, and reads the keys it gave.
void PlayAVirtualController() {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (pad == nullptr) return;
  Delay(400);  // the window hears of it and opens it
  const auto button = [pad](int b, uint16_t heldMs) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    Delay(heldMs);
    SDL_JoystickSetVirtualButton(pad, b, 0);
    Delay(60);
  };
  const auto axis = [pad](int a, int16_t value) {
    SDL_JoystickSetVirtualAxis(pad, a, value);
    Delay(60);
  };
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 60);
  button(SDL_CONTROLLER_BUTTON_A, 60);
  // The stick pushed left, further left and a little back: one Left; then down, and back to the middle.
  axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -32000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -14000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 6000);  // a nudge inside the dead zone: nothing
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  button(SDL_CONTROLLER_BUTTON_Y, 60);
  // The d-pad held for 640 ms repeats as a held key: after 500 ms, and 92 ms later.
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 640);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  Delay(100);
  while (KeyPressed()) gCodes.push_back(ReadKey());
}

TEST(Controllers, AVirtualControllerPluggedInWhileTheWindowRunsSteersAndTypes) {
  test_host::SetEnv("SDL_VIDEODRIVER", "offscreen");
  test_host::SetEnv("SDL_AUDIODRIVER", "dummy");
  test_host::SetEnv("SDL_RENDER_DRIVER", "software");
  test_host::SetEnv("SDL_FRAMEBUFFER_ACCELERATION", "0");
  const std::filesystem::path home = std::filesystem::current_path();
  const std::filesystem::path pattern = test_host::ScratchFolder("zelmor-pads");
  ASSERT_FALSE(pattern.empty());
  // The player's own settings stay out of it.
  test_host::SetEnv("XDG_CONFIG_HOME", (pattern / "config").string().c_str());
  test_host::SetEnv("APPDATA", (pattern / "config").string().c_str());
  std::filesystem::current_path(pattern);
  const char* args[] = {"zelmor", "--mute", "--data-dir", "."};
  ProgramHooks hooks;
  hooks.program = PlayAVirtualController;
  const int status = RunWindow(4, const_cast<char**>(args), hooks);
  std::filesystem::current_path(home);
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gCodes, (std::vector<int>{0, ScanLeft, KeyEnter, 0, ScanLeft, 0, ScanDown, '0', 'Y', 0, ScanRight, 0,
                                      ScanRight, 0, ScanRight}));
}

}  // namespace
}  // namespace zelmor

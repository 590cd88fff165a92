// The window backend with a real SDL behind it (SDL's offscreen video and silent audio drivers): key
// presses and typed text reach the program's keyboard buffer across the threads, the buffer holds 15,
// Ctrl+C is the Ctrl-Break ending, closing the window ends the run, and without a window the program
// still runs and finds no graphics.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "platform/dos/program_end.h"
#include "test_host.h"

namespace zelmor {
namespace {

// What the test programs saw, read after the run.
std::vector<int> gCodes;
int gKeyCount = -1;
bool gGraphicsAvailable = true;

void PressKey(SDL_Keycode sym, uint16_t mods = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mods;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

void TypeText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

void CloseWindow() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

void SendWindowEvent(uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

int RunInWindow(void (*program)(), std::vector<const char*> args = {}) {
  args.insert(args.begin(), "zelmor");
  args.push_back("--mute");
  args.push_back("--data-dir");  // the case's own directory, where the screenshots go
  args.push_back(".");
  ProgramHooks hooks;
  hooks.program = program;
  gCodes.clear();
  gKeyCount = -1;
  return RunWindow(static_cast<int>(args.size()), const_cast<char**>(args.data()), hooks);
}

// Each case runs in a directory of its own, where the screenshot key writes its pictures.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host::SetEnv("SDL_VIDEODRIVER", "offscreen");
    test_host::SetEnv("SDL_AUDIODRIVER", "dummy");
    // Painted in software: the OpenGL drivers leave allocations behind that LeakSanitizer cannot place.
    test_host::SetEnv("SDL_RENDER_DRIVER", "software");
    test_host::SetEnv("SDL_FRAMEBUFFER_ACCELERATION", "0");
    home_ = std::filesystem::current_path();
    dir_ = test_host::ScratchFolder("zelmor-window");
    ASSERT_FALSE(dir_.empty());
    // The player's own settings stay out of it.
    test_host::SetEnv("XDG_CONFIG_HOME", (dir_ / "config").string().c_str());
    test_host::SetEnv("APPDATA", (dir_ / "config").string().c_str());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path home_, dir_;
};

TEST_F(WindowBackendTest, KeysAndTextArriveAsThePcsCodes) {
  const int status = RunInWindow([] {
    PressKey(SDLK_UP);
    TypeText("b\xC3\xA9");  // b, é
    PressKey(SDLK_s, KMOD_LALT);  // the window's screenshot key: the game never sees it...
    TypeText("s");                // ...nor the text the desktop sends with it
    PressKey(SDLK_F12);
    PressKey(SDLK_RETURN);
    for (int i = 0; i < 6; ++i) gCodes.push_back(ReadKey());
    gCodes.push_back(ReadKey());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gCodes, (std::vector<int>{0, 0x48, 'b', 0x82, 0, 0x86, 13}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "zelmor-001.png"));
}

TEST_F(WindowBackendTest, TheBufferHoldsFifteenAndDropsTheRest) {
  const int status = RunInWindow([] {
    TypeText("abcdefghijklmnopqrst");  // 20 keystrokes while the program is busy
    Delay(100);
    gKeyCount = TheMachine().keyCount;
    while (KeyPressed()) gCodes.push_back(ReadKey());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gKeyCount, 15);
  EXPECT_EQ(gCodes.size(), 15u);
  EXPECT_EQ(gCodes.front(), 'a');
  EXPECT_EQ(gCodes.back(), 'o');
}

TEST_F(WindowBackendTest, CtrlCIsCtrlBreak) {
  const int status = RunInWindow([] {
    PressKey(SDLK_c, KMOD_LCTRL);
    ReadKey();
    gCodes.push_back(-1);  // not reached
  });
  EXPECT_EQ(status, 255);
  EXPECT_TRUE(gCodes.empty());
}

TEST_F(WindowBackendTest, ClosingTheWindowEndsTheRunWhileItWaits) {
  const int status = RunInWindow([] {
    CloseWindow();
    for (;;) ReadKey();  // waits for a key that never comes; the close ends it
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WindowBackendTest, WipeFramesAndWaitsWithGraphicsShown) {
  const int status = RunInWindow(
      [] {
        int driver = Detect, mode = 0;
        InitGraph(driver, mode, "");
        gGraphicsAvailable = driver >= 0;
        for (int frame = 0; frame < 5; ++frame) {
          SetFillStyle(SolidFill, frame + 1);
          Bar(0, 0, 100 * frame, 100);
          WaitRetrace();
        }
        Delay(30);
        RestoreCrtMode();
        Halt(3);
      },
      {"--scale", "1", "--square-pixels", "--seed", "5"});
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(gGraphicsAvailable);
}

TEST_F(WindowBackendTest, WithoutAWindowNothingRunsAndTheStatusIs1) {
  // A game no one can see would only wait for keys that never come.
  test_host::SetEnv("SDL_VIDEODRIVER", "no-such-driver");
  gGraphicsAvailable = true;
  const int status = RunInWindow([] {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    gGraphicsAvailable = false;
  });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(gGraphicsAvailable);  // the game never started
}

// A Delay of 300 ms with the window away from 100 ms to 500 ms of real time: what the game's clock, the
// interval timer's tick count and the real clock saw, and the keys read afterwards.
struct AwayRun {
  int64_t gameMicros = 0, realMicros = 0;
  int ticks = 0;
  std::vector<int> codes;
};
AwayRun gAway;
uint8_t gAwayEvent = 0, gBackEvent = 0;

void DelayWhileAway() {
  const auto real0 = std::chrono::steady_clock::now();
  const int64_t game0 = ClockMicros();
  const uint16_t ticks0 = BiosTickCount();
  std::thread away([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SendWindowEvent(gAwayEvent);
    TypeText("a");  // comes in while away: kept, and read after the wait
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    SendWindowEvent(gBackEvent);
    TypeText("b");
  });
  Delay(300);
  gAway.gameMicros = ClockMicros() - game0;
  gAway.realMicros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - real0).count();
  gAway.ticks = static_cast<uint16_t>(BiosTickCount() - ticks0);
  away.join();
  Delay(50);
  while (KeyPressed()) gAway.codes.push_back(ReadKey());
}

TEST_F(WindowBackendTest, TheGamesClockStopsWhileTheWindowIsAway) {
  const struct {
    uint8_t away, back;
  } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
               {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.away));
    gAway = AwayRun{};
    gAwayEvent = c.away;
    gBackEvent = c.back;
    EXPECT_EQ(RunInWindow(DelayWhileAway), 0);
    // The wait goes on after the window is back with the time it had left: 300 ms of the game's clock,
    // 700 ms of real time; the interval timer's ticks follow the game's clock (18.2 a second).
    EXPECT_GE(gAway.gameMicros, 300000);
    EXPECT_LT(gAway.gameMicros, 400000);
    EXPECT_GE(gAway.realMicros, 650000);
    EXPECT_LE(gAway.ticks, 7);
    EXPECT_EQ(gAway.codes, (std::vector<int>{'a', 'b'}));
  }
}

std::thread gCloser;

TEST_F(WindowBackendTest, ClosingTheWindowWhileAwayEndsTheRun) {
  const int status = RunInWindow([] {
    gCloser = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      CloseWindow();
    });
    SendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    for (;;) Delay(1000);  // held while minimised; the close ends the run
  });
  gCloser.join();
  EXPECT_EQ(status, 0);
}

TEST_F(WindowBackendTest, WithNoPauseTheClockRunsOnWhileAway) {
  gAway = AwayRun{};
  gAwayEvent = SDL_WINDOWEVENT_FOCUS_LOST;
  gBackEvent = SDL_WINDOWEVENT_FOCUS_GAINED;
  EXPECT_EQ(RunInWindow(DelayWhileAway, {"--no-pause"}), 0);
  EXPECT_GE(gAway.gameMicros, 300000);
  EXPECT_LT(gAway.realMicros, 450000);
  EXPECT_EQ(gAway.codes, (std::vector<int>{'a', 'b'}));
}

TEST_F(WindowBackendTest, UnknownOptionsEndWithStatusTwo) {
  EXPECT_EQ(RunInWindow([] { gCodes.push_back(1); }, {"--frobnicate"}), 2);
  EXPECT_TRUE(gCodes.empty());
}

}  // namespace
}  // namespace zelmor

// The window backend: the PC's display in an SDL window, its keyboard, its speaker on the sound card and
// a real clock.
//
// The program runs on a thread of its own; the main thread owns the window: it takes the desktop's
// events and paints the frames. Whenever the program waits (Delay, KeyPressed, ReadKey, ReadLn) it hands
// over a copy of the screen, at most once per display frame, and takes in the keystrokes that came. So
// frames are shown at the display's rate, never once per drawing call, and however long painting takes
// it never makes the program's clock late. The audio device's thread renders the speaker.
//
// Nothing wakes the window but the desktop (event_wait.h): the program hands its frames over without a
// word, and the window knows when one can come. It looks once a frame while the program runs, and while
// the program sleeps not before it wakes by itself or is woken by what the window handed it.
//
// While the window is minimised or has lost the focus, the game's clock stops (unless --no-pause): the
// program is held at its next wait or keyboard poll, the speaker falls silent, and when the window is
// back the clock goes on from where it stopped, so every wait resumes with the time it had left. The PC's
// Pause key holds it the same way until the next key.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/host/arriving_keys.h"
#include "platform/pc/backend.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/window_options.h"
#include "platform/sdl/window_painter.h"
#include "platform/sdl/window_title.h"

struct SDL_Window;
union SDL_Event;

namespace zelmor {

enum class KeyAction;
struct SettingsFile;

// Blinking as the VGA did it at 70 frames a second: characters every 16 frames, the cursor every 8.
constexpr int64_t kCursorHalfMicros = 8 * 1000000 / 70;
constexpr int64_t kBlinkHalfMicros = 2 * kCursorHalfMicros;  // so one wake-up serves both
// A wipe frame is held for one frame of the 70 Hz display.
constexpr int64_t kPacedFrameMicros = 1000000 / 70;
// How long the mouse rests over a window with the focus before the pointer goes.
constexpr int64_t kPointerRestMicros = 1500000;

class WindowBackend final : public Backend {
 public:
  // Opens the window and the sound on the calling (main) thread.
  explicit WindowBackend(const WindowOptions& options);
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;
  ~WindowBackend() override;

  // False when no window could be opened (RunWindow then runs nothing).
  bool HasWindow() const { return window_ != nullptr; }
  const std::string& WindowError() const { return windowError_; }

  // The settings file the window writes when the player changes fullscreen, the volume or mute there
  // (none: nothing is written). Set before Run.
  void UseSettings(SettingsFile* settings) { settings_ = settings; }

  // A short note for the player in the window's title for a few seconds ("volume 60"): what one of the
  // window's own keys did, where a player started from a menu can see it. Main thread.
  void TellPlayer(std::string note);

  // Runs the program (on its own thread when there is a window) and returns how it ended.
  ProgramEnd Run(const ProgramHooks& hooks);

  // The program's side of the seam (called on the program's thread). NowMicros is the game's clock: the
  // real time since the start less the time spent paused.
  int64_t NowMicros() override;
  void WaitUntil(int64_t deadlineMicros) override;
  void PollInput() override;
  void WaitForKey() override;
  void PacedFrame() override;
  void SpeakerChanged() override;

 private:
  // ---- program thread ----
  // Moves the keystrokes that came into the keyboard buffer; ends the run if the window was closed.
  // Holds the program first while the window is away.
  void TakeInput();
  // Stops the game's clock and the speaker until the window is back (or closed).
  void HoldWhilePaused();
  // Microseconds since the start on the real clock, paused or not (the sound card's clock).
  int64_t RealMicros() const;
  // Hands the screen to the window if it changed and a frame is due (or `force`).
  void OfferFrame(int64_t now, bool force);
  // Sleeps until `wake` or until input comes.
  void SleepUntil(int64_t wake);
  // What ends the program's sleep and its hold before `wake` (under mutex_).
  bool WakesFromSleep() const { return arriving_.Waiting() || closed_ || pauseWanted_ || pcPaused_; }
  bool WakesFromHold() const { return !(pauseWanted_ || pcPaused_) || closed_; }
  // When the screen is next to be looked at for changes (-1: nothing can have changed).
  int64_t NextOffer(int64_t now);

  // ---- main thread ----
  bool OpenWindow();
  void CloseWindow();
  void DisplayLoop();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  void HandlePad(const SDL_Event& event);
  bool SetPcPause(const KeyPress& press, SDL_Keycode sym);
  // The title says whether the game is paused, and the note of the window's own key, if any (until the
  // next key pressed in the window).
  void ShowPause();
  // The title as WindowTitle has it at `now`, set when it changed.
  void UpdateTitle(int64_t now);
  // The pointer: hidden in fullscreen, and in a window that has the focus once the mouse has rested for
  // kPointerRestMicros; shown again when it moves. Returns when to look again (-1: not before an event).
  int64_t UpdatePointer(int64_t now);
  // The game's clock as the window sees it (under mutex_).
  int64_t GameMicros() const;
  // Until when (real clock) the program hands over nothing, as it sleeps and nothing has woken it: `now`
  // while it runs, kNever while it is held until the window is back (under mutex_).
  int64_t ProgramQuietUntil(int64_t now) const;
  void QueueKeystroke(Keystroke key);
  // The window was minimised, restored, lost or got the focus: pause or go on.
  void UpdatePause(const SDL_Event& event);
  void ToggleFullscreen();
  void SaveScreenshot();
  // The program ended with a run-time error: its report stays on the screen with a line on what to do
  // until a key or the window's close (error_screen.cpp).
  void ShowRunError(const ProgramEnd& end);
  // The player's hotkeys for the sound and the fullscreen toggle, kept in the settings file
  // (window_settings.cpp).
  void ChangeSound(KeyAction action);
  void RememberFullscreen(bool on);
  void Present(int64_t now);

  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  AudioOutput audio_;
  int64_t frameMicros_ = 1000000 / 60;

  // Shared between the threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable inputCame_;
  ArrivingKeys arriving_;
  bool closed_ = false;
  bool programDone_ = false;
  bool pauseWanted_ = false;  // minimised or unfocused, and pausing is on
  bool pcPaused_ = false;     // the PC's Pause key was pressed, and no key since (written by the main thread)
  std::unique_ptr<Machine> offered_;  // the screen as the program last handed it over
  ChangedRows offeredRows_;               // its graphics rows that changed since the window took it
  uint64_t offeredSerial_ = 0;
  // Real time spent paused, which the game's clock leaves out: written under mutex_ by the program's thread,
  // which alone reads it without.
  int64_t pausedMicros_ = 0;
  // What the program's thread does, so that the window knows when a frame can come.
  enum class ProgramState { Running, Sleeping, Held };
  ProgramState programState_ = ProgramState::Running;
  int64_t programWakesAt_ = 0;  // when it wakes from its sleep by itself (real clock)

  // Program thread only.
  int64_t lastLook_ = -1000000;  // when the screen was last compared with the one handed over
  bool lookOwed_ = false;         // the program ran since, and may have drawn
  int64_t pacedDeadline_ = 0;

  // Main thread only.
  SDL_Window* window_ = nullptr;
  Painting painting_ = Painting::WindowSurface;  // chosen before anything else starts
  WindowPainter painter_;
  Controllers controllers_;
  bool videoStarted_ = false;
  std::string windowError_;
  std::unique_ptr<Machine> view_;  // what the window paints from
  ChangedRows paintRows_;             // its graphics rows that changed since the window was painted
  uint64_t shownSerial_ = 0;
  bool shownBlink_ = false, shownCursor_ = false;
  bool repaint_ = true;
  bool stopSeen_ = false;  // a SIGTERM or SIGINT has been turned into the window's closing
  int shotNumber_ = 0;
  bool unfocused_ = false;  // the window had the focus and lost it
  bool minimised_ = false;
  SettingsFile* settings_ = nullptr;
  WindowTitle title_;
  std::string titleShown_ = "ZELMOR";
  int64_t pointerMoved_ = 0;  // when the mouse last moved over the window (real clock)
  bool pointerShown_ = true;
};

}  // namespace zelmor

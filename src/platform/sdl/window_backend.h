// The window backend: the PC's display in an SDL window, its keyboard, its speaker on the sound card and
// a real clock. The program runs on the main thread; frames are shown while it waits (Delay, KeyPressed,
// ReadKey, ReadLn) at the display's rate, never once per drawing call; the audio device's thread only
// renders the speaker's square wave.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/window_options.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zelmor {

// Blinking as the VGA did it at 70 frames a second: characters every 16 frames, the cursor every 8.
constexpr int64_t kBlinkHalfMicros = 16 * 1000000 / 70;
constexpr int64_t kCursorHalfMicros = 8 * 1000000 / 70;
// A wipe frame is held for one frame of the 70 Hz display.
constexpr int64_t kPacedFrameMicros = 1000000 / 70;

class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(const WindowOptions& options);
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;
  ~WindowBackend() override;

  // False when no window could be opened: the program then runs without graphics and can read no keys.
  bool HasWindow() const { return window_ != nullptr; }
  const std::string& WindowError() const { return windowError_; }

  int64_t NowMicros() override;
  void WaitUntil(int64_t deadlineMicros) override;
  void PollInput() override;
  void WaitForKey() override;
  void PacedFrame() override;
  void SpeakerChanged() override;

 private:
  bool OpenWindow();
  void CloseWindow();
  // Takes every event waiting: keystrokes into the buffer, hotkeys acted on; closing the window ends the run.
  void PumpEvents();
  void HandleKeyDown(int sym, uint16_t mods);
  void HandleText(const char* utf8);
  void ToggleFullscreen();
  void SaveScreenshot();
  // Whether the picture shown differs from what the machine shows now (or the window needs repainting).
  bool PictureChanged(int64_t now);
  void Present(int64_t now);
  // Presents if a frame is due and there is time for it before `deadline` (negative: no deadline).
  void MaybePresent(int64_t now, int64_t deadline);
  // When the picture next changes by itself (blinking), or -1 when it does not.
  int64_t NextBlinkChange(int64_t now) const;
  // Sleeps until an event arrives or the clock reaches `wake`, precisely at the end.
  void SleepUntil(int64_t wake);

  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  AudioOutput audio_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 640x350, as RenderScreen draws it
  SDL_Texture* sharp_ = nullptr;    // the picture blown up by whole multiples, then smoothed to the window
  int sharpW_ = 0, sharpH_ = 0;
  bool videoStarted_ = false;
  std::string windowError_;

  std::unique_ptr<uint32_t[]> pixels_;
  // What the window shows now, to tell whether a new frame is needed.
  std::unique_ptr<uint8_t[]> shownFramebuffer_;
  uint8_t shownText_[kTextBufferBytes] = {};
  DisplayMode shownMode_ = DisplayMode::Text;
  int shownCursorCol_ = 0, shownCursorRow_ = 0;
  bool shownBlink_ = false, shownCursor_ = false;
  bool repaint_ = true;  // nothing shown yet, or the window was resized, exposed or switched

  int64_t frameMicros_ = 1000000 / 60;
  int64_t lastPresent_ = -1000000;
  int64_t presentCost_ = 1000;  // how long a present takes, so that one never makes a Delay end late
  int64_t pacedDeadline_ = 0;
  bool swallowText_ = false;  // the text event of the key press just handled is not typed
  int shotNumber_ = 0;
};

}  // namespace zelmor

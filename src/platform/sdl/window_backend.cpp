#include "platform/sdl/window_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/headless/png_writer.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/screen_render.h"
#include "platform/sdl/keymap.h"

namespace zelmor {

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
// A picture that keeps changing while the program never leaves time for a frame is still shown this often.
constexpr int64_t kOverdueMicros = 100000;
// What a present may take beyond its measured cost before it would make the wait end late.
constexpr int64_t kPresentSlackMicros = 500;
// The last stretch of a wait is slept precisely, without waking for events.
constexpr int64_t kFineSleepMicros = 2000;
// Even with nothing to show, a wait for a key looks at the window this often.
constexpr int64_t kIdleWakeMicros = 250000;

bool Phase(int64_t now, int64_t half) { return (now / half) % 2 == 0; }

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options)
    : options_(options),
      start_(std::chrono::steady_clock::now()),
      pixels_(std::make_unique<uint32_t[]>(kPixelCount)),
      shownFramebuffer_(std::make_unique<uint8_t[]>(kPixelCount)) {
  if (!options_.mute) audio_.Open(options_.volume, start_);
  if (!OpenWindow()) CloseWindow();
}

WindowBackend::~WindowBackend() {
  audio_.Close();
  CloseWindow();
  SDL_Quit();
}

bool WindowBackend::OpenWindow() {
  // Presenting must never wait for the display's refresh: the game's clock would run late.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    windowError_ = SDL_GetError();
    return false;
  }
  videoStarted_ = true;

  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30) {
    frameMicros_ = 1000000 / std::min(mode.refresh_rate, 240);
  }
  const int baseW = PictureBaseWidth(options_.shape);
  const int baseH = PictureBaseHeight(options_.shape);
  int scale = options_.scale;
  if (scale == 0) {
    SDL_Rect usable{0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    scale = !known || (2 * baseW <= usable.w && 2 * baseH <= usable.h) ? 2 : 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("ZELMOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseW * scale,
                             baseH * scale, flags);
  if (window_ == nullptr) {
    windowError_ = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, baseW / 2, baseH / 2);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    windowError_ = SDL_GetError();
    return false;
  }
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (picture_ == nullptr) {
    windowError_ = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  SDL_StartTextInput();
  Present(NowMicros());
  return true;
}

void WindowBackend::CloseWindow() {
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  sharp_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

int64_t WindowBackend::NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

// ---- Input ----

void WindowBackend::PumpEvents() {
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT: EndRun(EndReason::WindowClosed, 0);
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndRun(EndReason::WindowClosed, 0);
        repaint_ = true;  // resized, exposed, shown again: paint the picture anew
        break;
      case SDL_KEYDOWN: {
        const KeyPress press = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        swallowText_ = press.swallowText;
        switch (press.action) {
          case KeyAction::Keystroke: PushKeystroke(press.key); break;  // dropped when the buffer is full
          case KeyAction::CtrlBreak: PressCtrlBreak(); break;
          case KeyAction::ToggleFullscreen:
            if (event.key.repeat == 0) ToggleFullscreen();
            break;
          case KeyAction::Screenshot:
            if (event.key.repeat == 0) SaveScreenshot();
            break;
          case KeyAction::None: break;
        }
        break;
      }
      case SDL_TEXTINPUT: HandleText(event.text.text); break;
      default: break;
    }
  }
}

void WindowBackend::HandleText(const char* utf8) {
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int count = TextToCp437(utf8, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (int i = 0; i < count; ++i) PushKeystroke(Keystroke{codes[i], 0});
}

void WindowBackend::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_ = true;
}

void WindowBackend::SaveScreenshot() {
  namespace fs = std::filesystem;
  for (int tries = 0; tries < 1000; ++tries) {
    ++shotNumber_;
    char name[32];
    std::snprintf(name, sizeof name, "zelmor-%03d.png", shotNumber_);
    std::error_code ec;
    if (fs::exists(name, ec)) continue;
    if (WriteScreenPng(name, TheMachine())) {
      std::fprintf(stderr, "zelmor: screen saved as %s\n", name);
    } else {
      std::fprintf(stderr, "zelmor: cannot write %s\n", name);
    }
    return;
  }
}

// ---- Frames ----

bool WindowBackend::PictureChanged(int64_t now) {
  if (repaint_) return true;
  const Machine& m = TheMachine();
  if (m.mode != shownMode_) return true;
  if (m.mode == DisplayMode::Graphics) return std::memcmp(m.framebuffer, shownFramebuffer_.get(), kPixelCount) != 0;
  return std::memcmp(m.textBuffer, shownText_, kTextBufferBytes) != 0 || m.cursorCol != shownCursorCol_ ||
         m.cursorRow != shownCursorRow_ || Phase(now, kBlinkHalfMicros) != shownBlink_ ||
         Phase(now, kCursorHalfMicros) != shownCursor_;
}

int64_t WindowBackend::NextBlinkChange(int64_t now) const {
  if (window_ == nullptr || TheMachine().mode != DisplayMode::Text) return -1;
  return (now / kCursorHalfMicros + 1) * kCursorHalfMicros;  // the blink's half period is twice the cursor's
}

void WindowBackend::Present(int64_t now) {
  const Machine& m = TheMachine();
  RenderOptions render;
  render.blinkVisible = Phase(now, kBlinkHalfMicros);
  render.cursorVisible = m.mode == DisplayMode::Text && Phase(now, kCursorHalfMicros);
  RenderScreen(m, render, pixels_.get());
  SDL_UpdateTexture(picture_, nullptr, pixels_.get(), kScreenWidth * static_cast<int>(sizeof(uint32_t)));

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const PictureRect r = FitPicture(outW, outH, options_.shape);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (r.w > 0 && r.h > 0) {
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    const bool whole = r.w % kScreenWidth == 0 && r.h % kScreenHeight == 0;
    // Blown up by whole multiples with sharp pixels, then smoothed down to the window: crisp at any size,
    // rows of even height at 4:3.
    const int wantW = kScreenWidth * ((r.w + kScreenWidth - 1) / kScreenWidth);
    const int wantH = kScreenHeight * ((r.h + kScreenHeight - 1) / kScreenHeight);
    if (!whole && SDL_RenderTargetSupported(renderer_) && (sharp_ == nullptr || sharpW_ != wantW || sharpH_ != wantH)) {
      if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wantW, wantH);
      if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharpW_ = wantW;
      sharpH_ = wantH;
    }
    if (!whole && sharp_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);

  std::memcpy(shownFramebuffer_.get(), m.framebuffer, kPixelCount);
  std::memcpy(shownText_, m.textBuffer, kTextBufferBytes);
  shownMode_ = m.mode;
  shownCursorCol_ = m.cursorCol;
  shownCursorRow_ = m.cursorRow;
  shownBlink_ = render.blinkVisible;
  shownCursor_ = Phase(now, kCursorHalfMicros);
  repaint_ = false;

  const int64_t done = NowMicros();
  const int64_t took = done - now;
  presentCost_ = std::max(took, (presentCost_ * 15 + took) / 16);
  lastPresent_ = done;
}

void WindowBackend::MaybePresent(int64_t now, int64_t deadline) {
  if (window_ == nullptr || now - lastPresent_ < frameMicros_) return;
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return;
  if (!PictureChanged(now)) return;
  const bool overdue = now - lastPresent_ >= kOverdueMicros;
  if (deadline >= 0 && deadline - now < presentCost_ + kPresentSlackMicros && !overdue) return;
  Present(now);
}

// ---- Waiting ----

void WindowBackend::SleepUntil(int64_t wake) {
  for (;;) {
    const int64_t remaining = wake - NowMicros();
    if (remaining <= 0) return;
    if (remaining <= kFineSleepMicros || !videoStarted_) {
      std::this_thread::sleep_until(start_ + std::chrono::microseconds(wake));
      return;
    }
    // Woken early by an event, so a key pressed during a wait goes into the buffer at once.
    const int ms = static_cast<int>((remaining - 1000) / 1000);
    if (SDL_WaitEventTimeout(nullptr, ms) == 1) return;
  }
}

void WindowBackend::WaitUntil(int64_t deadline) {
  for (;;) {
    PumpEvents();
    int64_t now = NowMicros();
    if (now >= deadline) return;
    MaybePresent(now, deadline);
    now = NowMicros();
    if (now >= deadline) return;
    int64_t wake = deadline;
    const int64_t frameDue = lastPresent_ + frameMicros_;
    if (window_ != nullptr && frameDue > now && deadline - frameDue >= presentCost_ + kPresentSlackMicros &&
        PictureChanged(now)) {
      wake = std::min(wake, frameDue);
    }
    const int64_t blink = NextBlinkChange(now);
    if (blink > now) wake = std::min(wake, blink);
    SleepUntil(wake);
  }
}

void WindowBackend::PollInput() {
  PumpEvents();
  if (window_ == nullptr) return;
  // A loop that polls without ever waiting still gets a frame now and then.
  const int64_t now = NowMicros();
  if (now - lastPresent_ >= kOverdueMicros) MaybePresent(now, -1);
}

void WindowBackend::WaitForKey() {
  for (;;) {
    PumpEvents();
    const Machine& m = TheMachine();
    if (m.keyCount > 0 || m.breakPending) return;
    if (window_ == nullptr) {
      std::fputs("zelmor: no window, so no key can be read\n", stderr);
      EndRun(EndReason::WindowClosed, 1);
    }
    const int64_t now = NowMicros();
    MaybePresent(now, -1);
    int64_t wake = now + kIdleWakeMicros;
    const int64_t frameDue = lastPresent_ + frameMicros_;
    if (frameDue > now && PictureChanged(now)) wake = std::min(wake, frameDue);
    const int64_t blink = NextBlinkChange(now);
    if (blink > now) wake = std::min(wake, blink);
    SleepUntil(wake);
  }
}

void WindowBackend::PacedFrame() {
  PumpEvents();
  const int64_t now = NowMicros();
  if (window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0 && PictureChanged(now)) {
    Present(now);
  }
  // Frames follow each other 1/70 s apart, however long drawing and presenting took.
  int64_t deadline = pacedDeadline_ + kPacedFrameMicros;
  if (deadline < now) deadline = now + kPacedFrameMicros;
  pacedDeadline_ = deadline;
  WaitUntil(deadline);
}

void WindowBackend::SpeakerChanged() { audio_.SpeakerChanged(TheMachine()); }

}  // namespace zelmor

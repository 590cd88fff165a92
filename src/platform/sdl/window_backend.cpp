#include "platform/sdl/window_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/host/input_journal.h"
#include "platform/host/player_folders.h"
#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"
#include "platform/pc/screen_render.h"
#include "platform/sdl/desktop_text.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window_size.h"
#include "platform/sdl/stop_signals.h"

namespace zelmor {

namespace {

// With nothing to show, the window and a wait for a key still look around this often.
constexpr int64_t kIdleWakeMicros = 500000;
constexpr int64_t kNever = INT64_MAX;

bool Phase(int64_t now, int64_t half) { return (now / half) % 2 == 0; }

// The display the mouse pointer is on (0 when it cannot be told).
int PointerDisplay() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point pointer{x, y};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) return d;
  }
  return 0;
}

// Brings `to` up to `from`: the text screen, the mode and the cursor, and the rows of the graphics page that
// differ, which are added to `rows`. Returns whether the picture `from` shows differs from the one `to`
// showed (in text mode the graphics page keeps its content unseen).
bool UpdateScreen(const Machine& from, Machine& to, ChangedRows& rows) {
  const bool modeChanged = from.mode != to.mode;
  const bool textChanged = from.cursorCol != to.cursorCol || from.cursorRow != to.cursorRow ||
                           std::memcmp(from.textBuffer, to.textBuffer, kTextBufferBytes) != 0;
  bool pageChanged = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* a = from.framebuffer + y * kScreenWidth;
    uint8_t* b = to.framebuffer + y * kScreenWidth;
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    std::memcpy(b, a, kScreenWidth);
    rows.rows.set(static_cast<std::size_t>(y));
    pageChanged = true;
  }
  if (textChanged) {
    std::memcpy(to.textBuffer, from.textBuffer, kTextBufferBytes);
    to.cursorCol = from.cursorCol;
    to.cursorRow = from.cursorRow;
  }
  to.mode = from.mode;
  return modeChanged || (from.mode == DisplayMode::Graphics ? pageChanged : textChanged);
}

// Copies what UpdateScreen brought into `from` over to `to`: the text screen and the graphics rows `rows`.
void TakeScreen(const Machine& from, Machine& to, const ChangedRows& rows) {
  std::memcpy(to.textBuffer, from.textBuffer, kTextBufferBytes);
  to.mode = from.mode;
  to.cursorCol = from.cursorCol;
  to.cursorRow = from.cursorRow;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (rows.rows.test(static_cast<std::size_t>(y))) {
      std::memcpy(to.framebuffer + y * kScreenWidth, from.framebuffer + y * kScreenWidth, kScreenWidth);
    }
  }
}

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options)
    : options_(options),
      start_(std::chrono::steady_clock::now()),
      offered_(std::make_unique<Machine>()),
      view_(std::make_unique<Machine>()) {
  // Before any thread starts: the choice may look at OpenGL in a child process.
  painting_ = ChoosePainting();
  // The sound is looked for only once there is a window to play in.
  if (!OpenWindow()) {
    CloseWindow();
    return;
  }
  if (!options_.mute) audio_.Open(options_.volume, start_);
}

WindowBackend::~WindowBackend() {
  audio_.Close();
  CloseWindow();
  SDL_Quit();
}

int64_t WindowBackend::RealMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

int64_t WindowBackend::NowMicros() { return RealMicros() - pausedMicros_; }

ProgramEnd WindowBackend::Run(const ProgramHooks& hooks) {
  if (!HasWindow()) return RunProgram(hooks);
  ProgramEnd end;
  std::thread program([&] {
    end = RunProgram(hooks);
    std::lock_guard<std::mutex> lock(mutex_);
    programDone_ = true;  // the window looks once a frame while the program runs: it sees this within one
  });
  DisplayLoop();
  program.join();
  if (end.runError != 0 && !closed_) ShowRunError(end);
  return end;
}

// ---- The program's thread ----

void WindowBackend::TakeInput() {
  if (!HasWindow()) return;
  bool closed = false;
  bool pause = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pause = (pauseWanted_ || pcPaused_) && !closed_;
  }
  if (pause) HoldWhilePaused();
  const bool replaying = Replaying();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed = arriving_.HandOver(replaying, NowMicros()) || closed_;
  }
  if (closed) EndRun(EndReason::WindowClosed, StopSignalStatus());
}

void WindowBackend::HoldWhilePaused() {
  // The window shows everything drawn up to here, and the speaker falls silent until the window is back.
  OfferFrame(NowMicros(), true);
  const int64_t stopped = RealMicros();
  audio_.SpeakerChanged(stopped, 0);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    programState_ = ProgramState::Held;
    inputCame_.wait(lock, [this] { return WakesFromHold(); });
    programState_ = ProgramState::Running;
  }
  const int64_t resumed = RealMicros();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pausedMicros_ += resumed - stopped;
  }
  const int hz = TheMachine().speakerHz;
  if (hz != 0) audio_.SpeakerChanged(resumed, hz);
}

void WindowBackend::OfferFrame(int64_t now, bool force) {
  if (!HasWindow()) return;
  // The screen is compared at most once a frame, however often the program polls the keyboard.
  if (!force && now - lastLook_ < frameMicros_) {
    lookOwed_ = true;
    return;
  }
  lastLook_ = now;
  lookOwed_ = false;
  const Machine& m = TheMachine();
  std::lock_guard<std::mutex> lock(mutex_);
  if (UpdateScreen(m, *offered_, offeredRows_)) ++offeredSerial_;  // the window looks for it within a frame
}

int64_t WindowBackend::NextOffer(int64_t) {
  // The program may have drawn since the last look; after a look nothing changes until it runs again.
  if (!HasWindow() || !lookOwed_) return -1;
  return lastLook_ + frameMicros_;  // OfferFrame(now) has just looked if that was due
}

void WindowBackend::SleepUntil(int64_t wake) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A held key's next repeat wakes the program as a key would.
  const int64_t repeat = arriving_.NextRepeatAt();
  if (repeat >= 0 && repeat < wake) wake = repeat;
  // `wake` is on the game's clock, which runs behind the real one by the time spent paused.
  programState_ = ProgramState::Sleeping;
  programWakesAt_ = wake + pausedMicros_;
  inputCame_.wait_until(lock, start_ + std::chrono::microseconds(programWakesAt_), [this] { return WakesFromSleep(); });
  programState_ = ProgramState::Running;
}

void WindowBackend::WaitUntil(int64_t deadline) {
  for (;;) {
    TakeInput();
    const int64_t now = NowMicros();
    if (now >= deadline) return;
    OfferFrame(now, false);
    // A wait shorter than a frame is not broken up to hand over a frame: the wait after it does that (so
    // play's short waits each wake the program once).
    const int64_t next = deadline - now > frameMicros_ ? NextOffer(now) : -1;
    SleepUntil(next > now ? std::min(next, deadline) : deadline);
  }
}

void WindowBackend::PollInput() {
  TakeInput();
  OfferFrame(NowMicros(), false);
}

void WindowBackend::WaitForKey() {
  for (;;) {
    TakeInput();
    const Machine& m = TheMachine();
    if (m.keyCount > 0 || m.breakPending) return;
    if (!HasWindow()) {
      std::fputs("zelmor: no window, so no key can be read\n", stderr);
      EndRun(EndReason::WindowClosed, 1);
    }
    const int64_t now = NowMicros();
    OfferFrame(now, false);
    const int64_t next = NextOffer(now);
    SleepUntil(next > now ? next : now + kIdleWakeMicros);
  }
}

void WindowBackend::PacedFrame() {
  TakeInput();
  const int64_t now = NowMicros();
  OfferFrame(now, true);
  // Frames follow each other 1/70 s apart, however long drawing them took.
  int64_t deadline = pacedDeadline_ + kPacedFrameMicros;
  if (deadline < now) deadline = now + kPacedFrameMicros;
  pacedDeadline_ = deadline;
  WaitUntil(deadline);
}

void WindowBackend::SpeakerChanged() {
  Machine& m = TheMachine();
  audio_.SpeakerChanged(RealMicros(), m.speakerHz);  // the sound card runs on the real clock
  // The sound card has the edge now; nothing renders the whole timeline in the window, so it is not kept
  // (a session of any length never grows it).
  m.speakerTimeline.clear();
}

// ---- The main thread: the window ----

bool WindowBackend::OpenWindow() {
  // Presenting never waits for the display's refresh, so the window keeps up with the events.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  {
    // The display libraries SDL tries in turn say on standard error what they did not find (Wayland's
    // "XDG_RUNTIME_DIR is invalid"); the one line that matters is the game's own.
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      windowError_ = SDL_GetError();
      return false;
    }
  }
  videoStarted_ = true;
  // With no desktop to show it on, SDL falls back to drivers that draw where nobody sees (offscreen,
  // dummy); a game no one can see would only wait for keys that never come. They count as a window
  // only when asked for by name, as the tests do.
  const std::string_view driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    windowError_ = "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
    return false;
  }

  // The window opens centred on the display the pointer is on, as large as fits its usable area.
  const int display = PointerDisplay();
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30) {
    frameMicros_ = 1000000 / std::min(mode.refresh_rate, 240);
  }
  // With integer scaling at 4:3 the window is a whole multiple of the picture's 350 rows as well.
  const bool wholeRows = options_.shape.integerScale && !options_.shape.squarePixels;
  const int baseW = wholeRows ? IntegerWidth(1) : PictureBaseWidth(options_.shape);
  const int baseH = wholeRows ? kScreenHeight : PictureBaseHeight(options_.shape);
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  const WindowScale chosen = ChooseWindowScale(options_.scale, options_.scaleFrom, baseW, baseH, usable.w, usable.h);
  if (!chosen.note.empty()) std::fprintf(stderr, "zelmor: %s\n", chosen.note.c_str());
  const int scale = chosen.scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("ZELMOR", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), wholeRows ? IntegerWidth(scale) : baseW * scale, baseH * scale, flags);
  if (window_ == nullptr) {
    windowError_ = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, baseW / 2, baseH / 2);
  if (!painter_.Open(window_, painting_, options_.shape, windowError_)) return false;
  SDL_StartTextInput();
  controllers_.Open();
  Present(RealMicros());
  return true;
}

void WindowBackend::CloseWindow() {
  controllers_.Close();
  painter_.Close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

void WindowBackend::DisplayLoop() {
  bool eventsWaiting = true;
  for (;;) {
    SDL_Event event;
    if (StopSignal() != 0 && !stopSeen_) {
      // SIGTERM or SIGINT: the program ends as if the window were closed.
      stopSeen_ = true;
      event.type = SDL_QUIT;
      HandleEvent(event);
    }
    // After a wait that found no event the desktop has just been asked; the next wait asks again.
    if (eventsWaiting) {
      while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    }
    eventsWaiting = true;
    bool fresh = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (programDone_) return;
      if (offeredSerial_ != shownSerial_) {
        TakeScreen(*offered_, *view_, offeredRows_);
        paintRows_.rows |= offeredRows_.rows;
        offeredRows_ = {};
        shownSerial_ = offeredSerial_;
        fresh = true;
      }
    }
    const int64_t now = RealMicros();  // the display blinks on, paused or not
    audio_.CloseWhenSilent(now);
    const bool text = view_->mode == DisplayMode::Text;
    const bool blinked =
        text && (Phase(now, kBlinkHalfMicros) != shownBlink_ || Phase(now, kCursorHalfMicros) != shownCursor_);
    const bool visible = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    if (visible && (fresh || blinked || repaint_)) Present(now);
    UpdateTitle(now);
    const int64_t pointerLook = UpdatePointer(now);
    // Sleep until the desktop has an event, the cursor blinks, or the program may have handed over a
    // frame: a frame from now while it runs, else when it wakes.
    int64_t wake = text ? (now / kCursorHalfMicros + 1) * kCursorHalfMicros : now + kIdleWakeMicros;
    if (title_.NoteEnds(now) >= 0) wake = std::min(wake, title_.NoteEnds(now));
    if (pointerLook >= 0) wake = std::min(wake, pointerLook);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (offeredSerial_ != shownSerial_ || programDone_) continue;  // came meanwhile
      wake = std::min(wake, std::max(ProgramQuietUntil(now), now + frameMicros_));
    }
    eventsWaiting = WaitForEvents(window_, static_cast<int>(std::max<int64_t>(1, (wake - now + 999) / 1000)));
  }
}

int64_t WindowBackend::ProgramQuietUntil(int64_t now) const {
  switch (programState_) {
    case ProgramState::Sleeping: return WakesFromSleep() ? now : std::max(now, programWakesAt_);
    case ProgramState::Held: return WakesFromHold() ? now : kNever;
    case ProgramState::Running: break;
  }
  return now;
}

void WindowBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
      }
      inputCame_.notify_all();
      SDL_HideWindow(window_);  // the program ends at its next step; the window goes at once
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        HandleEvent(quit);
      }
      UpdatePause(event);
      repaint_ = true;  // resized, exposed, shown again: paint the picture anew
      break;
    case SDL_MOUSEMOTION: pointerMoved_ = RealMicros(); break;
    case SDL_KEYDOWN: HandleKeyDown(event); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: HandlePad(event); break;
    case SDL_KEYUP: {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        arriving_.Release(event.key.keysym.scancode, GameMicros());
      }
      inputCame_.notify_all();
      break;
    }
    case SDL_TEXTINPUT: {
      uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
      const int count = TextToCp437(event.text.text, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE);
      for (int i = 0; i < count; ++i) QueueKeystroke(Keystroke{codes[i], 0});
      break;
    }
    default: break;
  }
}

// The PC's keyboard repeats a held key itself (ArrivingKeys), so the desktop's repeated key events, and the
// text they type, are left out.
void WindowBackend::HandleKeyDown(const SDL_Event& event) {
  const KeyPress press = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
  const bool repeated = event.key.repeat != 0;
  // The desktop queues a key's text right behind the key itself.
  uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int typedCount = 0;
  SDL_Event next;
  if ((press.swallowText || repeated || press.action == KeyAction::None) &&
      SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!press.swallowText && !repeated) typedCount = TextToCp437(next.text.text, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  }
  if (repeated) return;
  if (!IsModifierKey(event.key.keysym.sym)) {
    title_.EndNote();  // a note lasts a few seconds, or until the player goes on with a key
    UpdateTitle(RealMicros());
  }
  if (SetPcPause(press, event.key.keysym.sym)) return;
  for (int i = 0; i < typedCount - 1; ++i) QueueKeystroke(Keystroke{codes[i], 0});
  const Keystroke typed{typedCount > 0 ? codes[typedCount - 1] : uint8_t{0}, 0};
  const int keyId = event.key.keysym.scancode;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = GameMicros();
    if (press.action == KeyAction::Keystroke) {
      arriving_.Press(press.key, keyId, now);
    } else if (typedCount > 0) {
      arriving_.Press(typed, keyId, now);  // a character key: what it typed repeats
    } else {
      arriving_.PressOther(now);
      if (press.action == KeyAction::CtrlBreak) arriving_.AddCtrlBreak();
    }
  }
  inputCame_.notify_all();
  if (press.action == KeyAction::ToggleFullscreen) ToggleFullscreen();
  if (press.action == KeyAction::Screenshot) SaveScreenshot();
  if (press.action == KeyAction::VolumeUp || press.action == KeyAction::VolumeDown ||
      press.action == KeyAction::ToggleMute) {
    ChangeSound(press.action);
  }
}

void WindowBackend::HandlePad(const SDL_Event& event) {
  const PadInput input = controllers_.Translate(event);
  using Kind = PadInput::Kind;
  // While the window is away the game is paused and takes no keys; the pads' keys are up meanwhile.
  if (input.kind == Kind::None || ((unfocused_ || minimised_) && input.kind != Kind::ReleaseAll)) return;
  const bool down = input.kind == Kind::Press || input.kind == Kind::Tap;
  const bool endsPause = down && pcPaused_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = GameMicros();
    if (endsPause) {
      pcPaused_ = false;  // the key only ends the PC's pause
      arriving_.PressOther(now);
    } else if (input.kind == Kind::Press) {
      arriving_.Press(input.key, input.keyId, now);
    } else if (input.kind == Kind::Release) {
      arriving_.Release(input.keyId, now);
    } else if (input.kind == Kind::ReleaseAll) {
      arriving_.ReleaseAll(now);
    } else {
      arriving_.PressOther(now);
      arriving_.Add(input.key);
    }
  }
  inputCame_.notify_all();
  if (endsPause) ShowPause();
}

int64_t WindowBackend::GameMicros() const { return RealMicros() - pausedMicros_; }

// The PC's Pause key holds the machine, its clock and its speaker until the next key goes down; that key
// only ends the pause (a Ctrl-Break ends it and the program too). Returns whether the key went no further.
bool WindowBackend::SetPcPause(const KeyPress& press, SDL_Keycode sym) {
  const bool pause = press.action == KeyAction::PcPause;
  // The window's own hotkeys are not the PC's keys: they neither end a pause nor wait for its end.
  const bool windowsOwn = press.action == KeyAction::ToggleFullscreen || press.action == KeyAction::Screenshot;
  if (!pause && (!pcPaused_ || IsModifierKey(sym) || windowsOwn)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pcPaused_ = pause;
    arriving_.PressOther(GameMicros());
  }
  inputCame_.notify_all();
  ShowPause();
  return press.action != KeyAction::CtrlBreak;
}

void WindowBackend::ShowPause() {
  title_.SetPaused(pauseWanted_ || pcPaused_);
  UpdateTitle(RealMicros());
}

void WindowBackend::TellPlayer(std::string note) {
  title_.Note(std::move(note), RealMicros());
  UpdateTitle(RealMicros());
}

void WindowBackend::UpdateTitle(int64_t now) {
  std::string title = title_.Text(now);
  if (title == titleShown_) return;
  SetWindowTitle(window_, title);
  titleShown_ = std::move(title);
}

int64_t WindowBackend::UpdatePointer(int64_t now) {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  const bool resting = now - pointerMoved_ >= kPointerRestMicros;
  const bool show = !full && !(focused && resting);
  if (show != pointerShown_) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = show;
  }
  return show && focused && !full ? pointerMoved_ + kPointerRestMicros : -1;
}

void WindowBackend::UpdatePause(const SDL_Event& event) {
  switch (event.window.event) {
    // Only a focus once had and then lost counts: a window that never got the focus (a display without
    // a window manager) plays on.
    case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
    default: return;
  }
  const bool pause = !options_.noPause && (unfocused_ || minimised_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Away from the window no key is held: the one that repeated stops.
    if (unfocused_ || minimised_) arriving_.ReleaseAll(GameMicros());
    if (pause == pauseWanted_) return;
    pauseWanted_ = pause;
  }
  inputCame_.notify_all();
  ShowPause();
}

void WindowBackend::QueueKeystroke(Keystroke key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    arriving_.Add(key);
  }
  inputCame_.notify_all();
}

void WindowBackend::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_ = true;
  RememberFullscreen(!full);
}

void WindowBackend::SaveScreenshot() {
  const Screenshot shot = zelmor::SaveScreenshot(*view_, options_.shape, shotNumber_);
  std::fprintf(stderr, "zelmor: %s\n", shot.line.c_str());
  TellPlayer(shot.saved ? "picture saved in " + CurrentFolderAsShown() : shot.note);
}

void WindowBackend::Present(int64_t now) {
  RenderOptions render;
  render.blinkVisible = Phase(now, kBlinkHalfMicros);
  render.cursorVisible = view_->mode == DisplayMode::Text && Phase(now, kCursorHalfMicros);
  if (repaint_) painter_.Invalidate();
  painter_.Paint(*view_, render, paintRows_);  // presents only what changed
  paintRows_ = {};
  shownBlink_ = render.blinkVisible;
  shownCursor_ = Phase(now, kCursorHalfMicros);
  repaint_ = false;
}

}  // namespace zelmor

#include "platform/web/browser/page_backend.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/input_journal.h"
#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"
#include "platform/pc/screen_render.h"
#include "platform/web/key_events.h"

// The page's half of the seam lives in page/zelmor-page.js as `Module.page`; these are the calls into it.
// The program sleeps in zelmor_page_sleep: the page wakes it after `ms` (never while the tab is hidden),
// or at once for a key when `wakeOnKey`; a negative `ms` waits for that alone.
EM_JS(void, zelmor_page_sleep, (double ms, int wakeOnKey), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.sleep(ms, wakeOnKey != 0, wakeUp); });
});
EM_JS(double, zelmor_page_now, (), { return performance.now(); });
// The canvas's picture is the `width` x `height` RGBA pixels at `rgba`, of which the rectangle given changed.
EM_JS(void, zelmor_page_paint, (const uint32_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module.page.paint(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});
// How many canvas pixels the page shows for each pixel of the picture: across times 16, plus down.
EM_JS(int, zelmor_page_multiple, (), { return Module.page.multipleX * 16 + Module.page.multipleY; });
EM_JS(int, zelmor_page_sample_rate, (), { return Module.page.sampleRate(); });
EM_JS(int, zelmor_page_audio_block, (), { return Module.page.audioBlock; });
EM_JS(int, zelmor_page_volume, (), { return Module.page.volume; });
EM_JS(void, zelmor_page_store_files, (), { Module.page.storeFiles(); });
// The speaker sounds (or has fallen silent and played out): the page connects its sound node (or not).
EM_JS(void, zelmor_page_sound_on, (int on), { Module.page.soundOn(on != 0); });
// The program reads a line (or no longer): the page offers the phone's keyboard for it.
EM_JS(void, zelmor_page_typing, (int on), { Module.page.typing(on != 0); });

namespace zelmor {

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
// Blinking as the VGA did it at 70 frames a second: characters every 16 frames, the cursor every 8.
constexpr int64_t kCursorHalfMicros = 8 * 1000000 / 70;
constexpr int64_t kBlinkHalfMicros = 2 * kCursorHalfMicros;
// A wipe frame is held for one frame of the 70 Hz display.
constexpr int64_t kPacedFrameMicros = 1000000 / 70;
// Work without a wait gives the browser its thread at least this often, so the page stays responsive.
constexpr int64_t kLongestWithoutYield = 50000;
constexpr int kFileBytes = 16384;  // read of each file; the high-score file is far smaller

int64_t BrowserMicros() { return static_cast<int64_t>(zelmor_page_now() * 1000.0); }

bool Phase(int64_t now, int64_t half) { return (now / half) % 2 == 0; }

// A key on the keyboard by its code value ("KeyA", "ArrowLeft"), as a number for its release.
int PageKeyId(std::string_view code) {
  uint32_t hash = 2166136261u;
  for (const char c : code) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int>(hash & 0x7FFFFFFF);
}

bool ShowsOtherThan(const Machine& a, const Machine& b) {
  if (a.mode != b.mode) return true;
  if (a.mode == DisplayMode::Graphics) return std::memcmp(a.framebuffer, b.framebuffer, kPixelCount) != 0;
  return a.cursorCol != b.cursorCol || a.cursorRow != b.cursorRow ||
         std::memcmp(a.textBuffer, b.textBuffer, kTextBufferBytes) != 0;
}

void CopyScreen(const Machine& from, Machine& to) {
  std::memcpy(to.framebuffer, from.framebuffer, kPixelCount);
  std::memcpy(to.textBuffer, from.textBuffer, kTextBufferBytes);
  to.mode = from.mode;
  to.cursorCol = from.cursorCol;
  to.cursorRow = from.cursorRow;
}

// The palette as the canvas stores pixels: red, green, blue, alpha bytes.
struct CanvasPalette {
  uint32_t colour[16] = {};
  CanvasPalette() {
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = kPalette[i];
      colour[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
  }
};
const CanvasPalette kCanvasPalette;

}  // namespace

PageBackend::PageBackend()
    : clock_(BrowserMicros()),
      shown_(std::make_unique<Machine>()),
      indices_(std::make_unique<uint8_t[]>(kPixelCount)),
      rgba_(std::make_unique<uint32_t[]>(kPixelCount)),
      readBuffer_(std::make_unique<char[]>(kFileBytes)) {
  const int rate = zelmor_page_sample_rate();
  if (rate > 0) {
    sampleCapacity_ = std::max(256, zelmor_page_audio_block());
    samples_ = std::make_unique<int16_t[]>(sampleCapacity_);
    // Edges must reach the synth before the page asks for their samples: two blocks and some slack.
    const int64_t blockMicros = int64_t{sampleCapacity_} * 1000000 / rate;
    stream_ = std::make_unique<SpeakerStream>(rate, zelmor_page_volume(), 2 * blockMicros + 10000, 0);
  }
  lastYield_ = BrowserMicros();
  KeepFiles(false);  // what the storage brought back counts as kept
}

// ---- The program's side ----

void PageBackend::TakeInput() {
  const bool stop = arriving_.HandOver(Replaying(), clock_.Now());
  if (stop) EndRun(EndReason::WindowClosed, 0);
}

void PageBackend::Sleep(int64_t micros, bool wakeOnKey) {
  KeepFiles(false);
  const double ms = micros < 0 || clock_.Hidden() ? -1.0 : static_cast<double>(micros / 1000);
  zelmor_page_sleep(ms, wakeOnKey ? 1 : 0);
  lastYield_ = BrowserMicros();
}

void PageBackend::YieldIfLong() {
  if (BrowserMicros() - lastYield_ < kLongestWithoutYield) return;
  Sleep(0, false);
  clock_.CatchUp(BrowserMicros());
}

void PageBackend::WaitUntil(int64_t deadline) {
  TakeInput();
  for (int64_t ahead = clock_.WaitUntil(deadline, BrowserMicros()); ahead >= 1000 || clock_.Hidden();
       ahead = clock_.Ahead(BrowserMicros())) {
    Sleep(ahead, false);
  }
  clock_.CatchUp(BrowserMicros());
  YieldIfLong();
  TakeInput();
}

void PageBackend::PollInput() {
  touch_.Polled(clock_.Now());
  YieldIfLong();
  TakeInput();
}

void PageBackend::WaitForKey() {
  const Machine& m = TheMachine();
  touch_.Waiting(m.readingLine);
  ShowTyping();
  for (;;) {
    TakeInput();
    if (m.keyCount > 0 || m.breakPending) {
      touch_.WaitingDone();
      return;
    }
    int64_t sleep = -1;
    if (m.mode == DisplayMode::Text) {
      // Wake for the cursor's blink (the characters' blink falls on the same moments).
      const int64_t real = clock_.Real(BrowserMicros());
      sleep = (real / kCursorHalfMicros + 1) * kCursorHalfMicros - real + 999;  // whole ms, not early
    }
    // And for a held key's next repeat.
    const int64_t repeat = arriving_.NextRepeatAt();
    if (repeat >= 0) {
      const int64_t untilRepeat = std::max<int64_t>(0, repeat - clock_.Now() + 999);
      if (sleep < 0 || untilRepeat < sleep) sleep = untilRepeat;
    }
    Sleep(sleep, true);
    clock_.Follow(BrowserMicros());
  }
}

void PageBackend::PacedFrame() {
  // Frames follow each other 1/70 s apart on the game's clock, however long drawing them took.
  const int64_t now = clock_.Now();
  int64_t deadline = pacedDeadline_ + kPacedFrameMicros;
  if (deadline < now) deadline = now + kPacedFrameMicros;
  pacedDeadline_ = deadline;
  WaitUntil(deadline);
}

void PageBackend::SpeakerChanged() {
  Machine& m = TheMachine();
  if (stream_ && pace_ == 1) {
    if (soundAsleep_ && m.speakerHz > 0) {
      // The page asks for samples again: the stream starts from now.
      stream_->Fill(clock_.Real(BrowserMicros()), samples_.get(), 0);
      soundAsleep_ = false;
      zelmor_page_sound_on(1);
    }
    stream_->AddEdge(clock_.Now(), m.speakerHz);
  }
  // Nothing renders the whole timeline on the page, so it is not kept (a session of any length never
  // grows it).
  m.speakerTimeline.clear();
}

// ---- The page's side ----

// A key is timed by the real clock, which the game's keeps up with (it is never more than a wait ahead,
// nor far behind); one that comes while the game's clock is behind counts as coming when the program looks.
bool PageBackend::KeyDown(std::string_view key, std::string_view code, unsigned modifiers, bool repeated,
                          bool& wakeAnyway) {
  const PageKey press = MapPageKey(key, modifiers);
  const int64_t at = clock_.Real(BrowserMicros());
  if (repeated) return press.action != PageKeyAction::None;
  // The PC's Pause holds the machine until the next key, which only ends it (a Ctrl-Break ends it and acts).
  if (pcPaused_ && press.action != PageKeyAction::PcPause && !IsPageModifierKey(key)) {
    pcPaused_ = false;
    UpdateHold();
    wakeAnyway = true;
    if (press.action != PageKeyAction::CtrlBreak) return true;
  }
  switch (press.action) {
    case PageKeyAction::PcPause:
      arriving_.PressOther(at);
      pcPaused_ = true;
      UpdateHold();
      return true;
    case PageKeyAction::Keystroke:
      arriving_.Press(press.key, PageKeyId(code), at);
      return true;
    case PageKeyAction::CtrlBreak:
      arriving_.PressOther(at);
      arriving_.AddCtrlBreak();
      return true;
    case PageKeyAction::ToggleFullscreen:
      arriving_.PressOther(at);
      EM_ASM(Module.page.toggleFullscreen());
      return true;
    case PageKeyAction::None: arriving_.PressOther(at); return false;
  }
  return false;
}

void PageBackend::KeyUp(std::string_view code) { arriving_.Release(PageKeyId(code), clock_.Real(BrowserMicros())); }

bool PageBackend::Type(std::string_view key) {
  const PageKey press = MapPageKey(key, 0);
  if (press.action != PageKeyAction::Keystroke) return false;
  arriving_.Add(press.key);
  return true;
}

TapMeaning PageBackend::Tap() {
  const Machine& m = TheMachine();
  const TapMeaning meaning = touch_.Tap(m.mode, !m.delaySinceIdle, clock_.Now());
  if (meaning == TapMeaning::Key) arriving_.Add(TouchKeys::SpaceKey());
  return meaning;
}

void PageBackend::ShowTyping() {
  if (touch_.Typing() == typingShown_) return;
  typingShown_ = touch_.Typing();
  zelmor_page_typing(typingShown_ ? 1 : 0);
}

void PageBackend::AnimationFrame() {
  const Machine& m = TheMachine();
  touch_.Shown(m.mode);
  ShowTyping();
  const int multiple = zelmor_page_multiple();
  const int across = std::clamp(multiple / 16, 1, 15), down = std::clamp(multiple % 16, 1, 15);
  if (across != multipleX_ || down != multipleY_) {
    // A new canvas: all of the picture again.
    multipleX_ = across;
    multipleY_ = down;
    scaled_.assign(across == 1 && down == 1 ? 0 : static_cast<size_t>(kPixelCount) * across * down, 0);
    painted_ = false;
  }
  if (painted_ && m.mode == DisplayMode::Graphics && shown_->mode == DisplayMode::Graphics) {
    PaintGraphicsChanges(m);
    return;
  }
  const int64_t real = clock_.Real(BrowserMicros());
  const bool text = m.mode == DisplayMode::Text;
  const bool blinked =
      text && (Phase(real, kBlinkHalfMicros) != shownBlink_ || Phase(real, kCursorHalfMicros) != shownCursor_);
  if (painted_ && !blinked && !ShowsOtherThan(m, *shown_)) return;
  CopyScreen(m, *shown_);
  RenderOptions render;
  render.blinkVisible = Phase(real, kBlinkHalfMicros);
  render.cursorVisible = text && Phase(real, kCursorHalfMicros);
  shownBlink_ = render.blinkVisible;
  shownCursor_ = Phase(real, kCursorHalfMicros);
  RenderScreenIndices(m, render, indices_.get());

  // Only the rectangle that changed goes to the canvas (at the title: the cursor's cell).
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t* row = rgba_.get() + y * kScreenWidth;
    const uint8_t* from = indices_.get() + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t colour = kCanvasPalette.colour[from[x]];
      if (row[x] == colour && painted_) continue;
      row[x] = colour;
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  painted_ = true;
  if (bottom >= 0) Present(left, top, right - left + 1, bottom - top + 1);
}

// The canvas holds the picture blown up by whole multiples: the rectangle is blown up here and goes
// straight into it.
void PageBackend::Present(int left, int top, int w, int h) {
  if (scaled_.empty()) {
    zelmor_page_paint(rgba_.get(), kScreenWidth, kScreenHeight, left, top, w, h);
    return;
  }
  const int width = kScreenWidth * multipleX_;
  const auto rowBytes = static_cast<size_t>(w * multipleX_) * sizeof(uint32_t);
  for (int y = top; y < top + h; ++y) {
    uint32_t* out = scaled_.data() + static_cast<size_t>(y * multipleY_) * width + left * multipleX_;
    const uint32_t* in = rgba_.get() + y * kScreenWidth + left;
    for (int x = 0; x < w; ++x) std::fill_n(out + x * multipleX_, multipleX_, in[x]);
    for (int copy = 1; copy < multipleY_; ++copy) std::memcpy(out + copy * width, out, rowBytes);
  }
  zelmor_page_paint(scaled_.data(), width, kScreenHeight * multipleY_, left * multipleX_, top * multipleY_,
                    w * multipleX_, h * multipleY_);
}

// In play only the line, the marker and a cut change from frame to frame: the rows that did are found
// and turned into canvas pixels, the rest of the page is left alone. They go to the canvas in bands of a
// few rows, each as wide as its changes, so that the line's newest segment and the oldest one it wipes
// out are a few small rectangles, not the large one around both.
void PageBackend::PaintGraphicsChanges(const Machine& m) {
  constexpr int kBandRows = 8;
  int top = -1, left = kScreenWidth, right = -1;
  const auto flush = [&](int end) {
    if (top >= 0) Present(left, top, right - left + 1, end - top);
    top = -1;
    left = kScreenWidth;
    right = -1;
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* now = m.framebuffer + y * kScreenWidth;
    uint8_t* was = shown_->framebuffer + y * kScreenWidth;
    if (std::memcmp(now, was, kScreenWidth) == 0) {
      flush(y);
      continue;
    }
    if (top >= 0 && y - top == kBandRows) flush(y);
    if (top < 0) top = y;
    uint32_t* row = rgba_.get() + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (now[x] == was[x]) continue;
      was[x] = now[x];
      row[x] = kCanvasPalette.colour[now[x] & 15];
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  flush(kScreenHeight);
}

const int16_t* PageBackend::RenderAudio(int frames) {
  if (!stream_ || frames <= 0 || frames > sampleCapacity_) return nullptr;
  if (pcPaused_ || viewerPaused_) {
    // The speaker is silent; its tone goes on with the time it had left when the pause ends.
    std::fill(samples_.get(), samples_.get() + frames, int16_t{0});
    return samples_.get();
  }
  stream_->Fill(clock_.Real(BrowserMicros()), samples_.get(), frames);
  if (stream_->Synth().Idle() && !soundAsleep_) {
    // Played out: nothing more to ask for until the speaker sounds again.
    soundAsleep_ = true;
    zelmor_page_sound_on(0);
  }
  return samples_.get();
}

void PageBackend::AllKeysUp() { arriving_.ReleaseAll(clock_.Real(BrowserMicros())); }

void PageBackend::UpdateHold() { clock_.SetHidden(tabHidden_ || pcPaused_ || viewerPaused_, BrowserMicros()); }

void PageBackend::WatchReplay(bool paused, int pace) {
  pace = std::clamp(pace, 1, 64);
  if (pace != pace_) {
    clock_.SetPace(pace, BrowserMicros());
    pace_ = pace;
    // Faster, the speaker is not heard (its tones would fall behind the picture); at its own pace it
    // sounds again as the machine's speaker does now.
    if (pace_ != 1 && stream_) stream_->AddEdge(clock_.Now(), 0);
    if (pace_ == 1) SpeakerChanged();
  }
  viewerPaused_ = paused;
  UpdateHold();
}

void PageBackend::VisibilityChanged(bool hidden) {
  tabHidden_ = hidden;
  UpdateHold();
  // A hidden page hears of no key coming up: the one that repeated stops.
  if (hidden) AllKeysUp();
}

void PageBackend::KeepFiles(bool force) {
  // The game keeps its files in the current folder, which the page keeps in the browser's storage. The
  // folder counts as changed when a digest of its files' names, sizes and contents differs. It is looked
  // at in every wait (a few small files in memory: microseconds), so a changed file is on its way to the
  // storage before the browser runs anything else; a player who reloads right after a new high score or
  // a reset keeps it. (A store begun as the page goes away may never finish.)
  uint64_t digest = 14695981039346656037u;
  const auto mix = [&digest](const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 1099511628211u;
  };
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) {
      struct stat info {};
      if (stat(entry->d_name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
      mix(entry->d_name, std::strlen(entry->d_name) + 1);
      mix(&info.st_size, sizeof info.st_size);
      if (std::FILE* file = std::fopen(entry->d_name, "rb")) {
        mix(readBuffer_.get(), std::fread(readBuffer_.get(), 1, kFileBytes, file));
        std::fclose(file);
      }
    }
    closedir(dir);
  }
  const bool changed = keptKnown_ && digest != keptDigest_;
  keptDigest_ = digest;
  keptKnown_ = true;
  if (changed || force) zelmor_page_store_files();
}

}  // namespace zelmor

// The web backend: the PC's display on a canvas of the page, its keyboard from the page's key events,
// its speaker through Web Audio, and the game's clock paced to the browser's (page_clock.h).
//
// Everything runs on the page's one thread. The program gives the browser its thread back at every wait
// (Delay, the idle KeyPressed, ReadKey, a wipe frame): the build unwinds the program's stack there and
// winds it up again when the page's timer or a key wakes it. While the program sleeps the page calls in
// for the things that cannot wait for it: a key event, an animation frame to paint, a block of sound
// samples, the tab hidden or shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host/arriving_keys.h"
#include "platform/pc/backend.h"
#include "platform/pc/machine.h"
#include "platform/media/speaker_synth.h"
#include "platform/web/page_clock.h"
#include "platform/web/touch_keys.h"

namespace zelmor {

class PageBackend final : public Backend {
 public:
  PageBackend();
  PageBackend(const PageBackend&) = delete;
  PageBackend& operator=(const PageBackend&) = delete;

  // The program's side of the seam.
  int64_t NowMicros() override { return clock_.Now(); }
  void WaitUntil(int64_t deadlineMicros) override;
  void PollInput() override;
  void WaitForKey() override;
  void PacedFrame() override;
  void SpeakerChanged() override;

  // The page's side, called from browser events while the program sleeps.
  // A key went down: true when it was the game's (the page then keeps it from the browser). `code` names
  // the key on the keyboard; `repeated`: the browser's own repeat, which the game never sees (the PC's
  // keyboard repeats a held key itself). `wakeAnyway` is set when the program must look again whatever
  // it sleeps for (a pause ended).
  bool KeyDown(std::string_view key, std::string_view code, unsigned modifiers, bool repeated, bool& wakeAnyway);
  void KeyUp(std::string_view code);
  // The page lost the keyboard (another window in front): it hears of no key coming up meanwhile.
  void AllKeysUp();
  // A key value typed without a key held for it (the text field, a button): true when it was the game's.
  bool Type(std::string_view key);
  // A tap on the picture: what it meant (a key given, or the text field wanted for typing).
  TapMeaning Tap();
  // A swipe on the picture: the cursor key of its direction.
  void Swipe(SwipeDirection direction) { arriving_.Add(TouchKeys::SwipeKey(direction)); }
  // An animation frame: paints the canvas if the screen changed or blinked since the last one.
  void AnimationFrame();
  // The next `frames` samples of the speaker (mono, 16 bit), or null without sound.
  const int16_t* RenderAudio(int frames);
  void VisibilityChanged(bool hidden);
  // The viewer of a replay holds it, or watches it at `pace` times its own pace (silent when faster).
  void WatchReplay(bool paused, int pace);

  // The high-score file goes to the browser's storage whenever it changed (or now, if `force`).
  void KeepFiles(bool force);

 private:
  void TakeInput();
  // Gives the browser its thread for `micros` (negative: until a key, or the tab is shown again).
  void Sleep(int64_t micros, bool wakeOnKey);
  // A long stretch of work without a wait still lets the browser in now and then.
  void YieldIfLong();
  // Tells the page when the phone's keyboard is wanted, or no longer.
  void ShowTyping();
  // Paints what changed on the graphics page since the last frame.
  void PaintGraphicsChanges(const Machine& m);
  // Puts a rectangle of the picture onto the canvas.
  void Present(int left, int top, int w, int h);

  // The game's clock stands still while the tab is hidden or the PC's Pause key holds it.
  void UpdateHold();

  PageClock clock_;
  ArrivingKeys arriving_;
  bool tabHidden_ = false, pcPaused_ = false, viewerPaused_ = false;
  int pace_ = 1;
  int64_t lastYield_ = 0;
  int64_t pacedDeadline_ = 0;
  TouchKeys touch_;
  bool typingShown_ = false;

  // What the canvas shows.
  std::unique_ptr<Machine> shown_;
  std::unique_ptr<uint8_t[]> indices_;
  std::unique_ptr<uint32_t[]> rgba_;
  std::vector<uint32_t> scaled_;  // rgba_ blown up for the canvas (empty at 1 x 1)
  int multipleX_ = 1, multipleY_ = 1;
  bool painted_ = false, shownBlink_ = false, shownCursor_ = false;

  // The speaker.
  std::unique_ptr<SpeakerStream> stream_;
  std::unique_ptr<int16_t[]> samples_;
  int sampleCapacity_ = 0;
  bool soundAsleep_ = true;  // the page's sound node is disconnected while the speaker is silent

  // The game's files as last handed to the browser's storage.
  std::unique_ptr<char[]> readBuffer_;
  uint64_t keptDigest_ = 0;
  bool keptKnown_ = false;
};

}  // namespace zelmor

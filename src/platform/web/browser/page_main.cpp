// The web front end: the run on the page's backend, and the calls the page makes into the program --
// its events for the backend, and for its tests the state, the graphics page and the text screen as a
// headless run would dump them.
#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/pc/console.h"
#include "platform/host/input_journal.h"
#include "platform/host/replay_file.h"
#include "platform/host/state_json.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"
#include "platform/web/browser/page_backend.h"

EM_JS(double, zelmor_page_seed, (), { return Module.page.seed; });
// The recording the page was asked to replay (UTF-8, to be freed), or null.
EM_JS(char*, zelmor_page_replay_text, (), {
  var text = Module.page.replay;
  if (typeof text !== 'string') return 0;
  var size = lengthBytesUTF8(text) + 1;
  var at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
});
EM_JS(void, zelmor_page_ended, (int exitCode, const char* reason, const char* problem), {
  Module.page.ended(exitCode, UTF8ToString(reason), UTF8ToString(problem));
});

namespace zelmor {

namespace {

// The exit statuses of the command line's replays: a recording that cannot be read, one that the program
// no longer follows.
constexpr int kReplayUnreadable = 2;
constexpr int kReplayDiffers = 4;

// The page lives as long as the program's page: the backend is never taken down, so the page can still
// read the last screen and state after the program ended.
PageBackend* thePage = nullptr;
ProgramHooks theHooks;  // a copy: main's own goes when the program has ended
ProgramEnd theEnd;
bool ended = false;

}  // namespace

int RunWeb(const ProgramHooks& hooks) {
  std::string problem;
  std::optional<Replay> replay;
  if (char* text = zelmor_page_replay_text()) {
    replay = ParseReplay(text, problem);
    std::free(text);
    if (!replay) {
      problem = "the replay cannot be read: " + problem;
      zelmor_page_ended(kReplayUnreadable, "halt", problem.c_str());
      return kReplayUnreadable;
    }
  }
  ResetMachine();
  ResetJournal();
  const double seed = zelmor_page_seed();
  if (seed >= 0 && seed <= 4294967295.0) SetRandomSeed(static_cast<uint32_t>(seed), true);
  // Every game played in the page is recorded, to be offered as a link (zelmor-share.js).
  if (replay) {
    StartReplay(std::move(*replay));  // it brings its own seed
  } else {
    StartRecordingInMemory();
  }
  theHooks = hooks;
  thePage = new PageBackend();
  InstallBackend(thePage);
  theEnd = RunProgram(hooks);
  ended = true;
  if (!FinishJournal(theEnd, problem) && theEnd.reason == EndReason::Halt) theEnd.exitCode = kReplayDiffers;
  thePage->KeepFiles(true);
  zelmor_page_ended(theEnd.exitCode, EndName(theEnd.reason), problem.c_str());
  return theEnd.exitCode;
}

}  // namespace zelmor

using zelmor::thePage;

extern "C" {

// Where the page writes a key event's key value and its code value (UTF-8, each at most 63 bytes and a
// zero, the code 64 bytes on) for zelmor_page_key and zelmor_page_key_up.
EMSCRIPTEN_KEEPALIVE char* zelmor_page_key_text() {
  static char text[128];
  return text;
}

// 0: not the game's key; 1: the game's; 2: the game's, and the program must look again whatever it sleeps for.
EMSCRIPTEN_KEEPALIVE int zelmor_page_key(const char* key, const char* code, int modifiers, int repeated) {
  bool wakeAnyway = false;
  if (thePage == nullptr || zelmor::ended ||
      !thePage->KeyDown(key, code, static_cast<unsigned>(modifiers), repeated != 0, wakeAnyway)) {
    return 0;
  }
  return wakeAnyway ? 2 : 1;
}

EMSCRIPTEN_KEEPALIVE void zelmor_page_key_up(const char* code) {
  if (thePage != nullptr && !zelmor::ended) thePage->KeyUp(code);
}

EMSCRIPTEN_KEEPALIVE void zelmor_page_keys_up() {
  if (thePage != nullptr && !zelmor::ended) thePage->AllKeysUp();
}

// A key value typed without a key held for it (the text field, a button of the page).
EMSCRIPTEN_KEEPALIVE int zelmor_page_type(const char* key) {
  return thePage != nullptr && !zelmor::ended && thePage->Type(key) ? 1 : 0;
}

// A tap on the picture: 0 meant nothing, 1 gave the screen's key, 2 wants the text field for typing.
EMSCRIPTEN_KEEPALIVE int zelmor_page_tap() {
  return thePage != nullptr && !zelmor::ended ? static_cast<int>(thePage->Tap()) : 0;
}

// A swipe on the picture: 0 up, 1 down, 2 left, 3 right.
EMSCRIPTEN_KEEPALIVE void zelmor_page_swipe(int direction) {
  if (thePage != nullptr && !zelmor::ended && direction >= 0 && direction <= 3) {
    thePage->Swipe(static_cast<zelmor::SwipeDirection>(direction));
  }
}

EMSCRIPTEN_KEEPALIVE void zelmor_page_frame() {
  if (thePage != nullptr) thePage->AnimationFrame();
}

EMSCRIPTEN_KEEPALIVE const int16_t* zelmor_page_audio(int frames) {
  return thePage != nullptr ? thePage->RenderAudio(frames) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void zelmor_page_visibility(int hidden) {
  if (thePage != nullptr) thePage->VisibilityChanged(hidden != 0);
}

// state.json of the run so far ("end" and "exitCode" mean something only once zelmor_page_running is 0).
EMSCRIPTEN_KEEPALIVE const char* zelmor_page_state() {
  static std::string text;
  if (thePage == nullptr) return "";
  text = zelmor::StateJson(zelmor::theEnd, zelmor::TheBackend().NowMicros(), zelmor::TheMachine(), zelmor::theHooks);
  return text.c_str();
}

// The recording of the game played in the page (docs/replay.md): so far, as a run stopped now, while it
// runs; empty in a replay.
EMSCRIPTEN_KEEPALIVE const char* zelmor_page_recording() {
  static std::string text;
  text = zelmor::RecordingInMemory();
  return text.c_str();
}

// Whether a game's end is on the screen (the end-of-game menu, the farewell): the page offers its link.
EMSCRIPTEN_KEEPALIVE int zelmor_page_game_over() {
  return zelmor::theHooks.gameOver != nullptr && zelmor::theHooks.gameOver() ? 1 : 0;
}

// The viewer of a replay pauses it (1) or lets it go on (0), at `pace` times its own pace.
EMSCRIPTEN_KEEPALIVE void zelmor_page_watch(int paused, int pace) {
  if (thePage != nullptr && !zelmor::ended) thePage->WatchReplay(paused != 0, pace);
}

EMSCRIPTEN_KEEPALIVE int zelmor_page_running() { return thePage != nullptr && !zelmor::ended ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const uint8_t* zelmor_page_framebuffer() { return zelmor::TheMachine().framebuffer; }

EMSCRIPTEN_KEEPALIVE const uint8_t* zelmor_page_textbuffer() { return zelmor::TheMachine().textBuffer; }

}  // extern "C"

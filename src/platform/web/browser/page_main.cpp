// The web front end: the run on the page's backend, and the calls the page makes into the program --
// its events for the backend, and for its tests the state, the graphics page and the text screen as a
// headless run would dump them.
#include <emscripten.h>

#include <string>

#include "platform/console.h"
#include "platform/headless/dumps.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/web/browser/page_backend.h"

EM_JS(double, zelmor_page_seed, (), { return Module.page.seed; });
EM_JS(void, zelmor_page_ended, (int exitCode, const char* reason), {
  Module.page.ended(exitCode, UTF8ToString(reason));
});

namespace zelmor {

namespace {

// The page lives as long as the program's page: the backend is never taken down, so the page can still
// read the last screen and state after the program ended.
PageBackend* thePage = nullptr;
const ProgramHooks* theHooks = nullptr;
ProgramEnd theEnd;
bool ended = false;

}  // namespace

int RunWeb(const ProgramHooks& hooks) {
  ResetMachine();
  const double seed = zelmor_page_seed();
  if (seed >= 0 && seed <= 4294967295.0) SetRandomSeed(static_cast<uint32_t>(seed), true);
  theHooks = &hooks;
  thePage = new PageBackend();
  InstallBackend(thePage);
  theEnd = RunProgram(hooks);
  ended = true;
  thePage->KeepFiles(true);
  zelmor_page_ended(theEnd.exitCode, EndName(theEnd.reason));
  return theEnd.exitCode;
}

}  // namespace zelmor

using zelmor::thePage;

extern "C" {

// Where the page writes a key event's key value (UTF-8, at most 63 bytes and a zero) for zelmor_page_key.
EMSCRIPTEN_KEEPALIVE char* zelmor_page_key_text() {
  static char text[64];
  return text;
}

EMSCRIPTEN_KEEPALIVE int zelmor_page_key(const char* key, int modifiers) {
  return thePage != nullptr && !zelmor::ended && thePage->KeyDown(key, static_cast<unsigned>(modifiers)) ? 1 : 0;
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
  if (zelmor::theHooks == nullptr) return "";
  text = zelmor::StateJson(zelmor::theEnd, zelmor::TheBackend().NowMicros(), zelmor::TheMachine(), *zelmor::theHooks);
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int zelmor_page_running() { return thePage != nullptr && !zelmor::ended ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const uint8_t* zelmor_page_framebuffer() { return zelmor::TheMachine().framebuffer; }

EMSCRIPTEN_KEEPALIVE const uint8_t* zelmor_page_textbuffer() { return zelmor::TheMachine().textBuffer; }

}  // extern "C"

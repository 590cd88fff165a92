// zelmor: picks the backend from the command line and runs the game on it.
#include <cstdio>
#include <cstring>

#ifdef ZELMOR_WINDOW_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#endif

#include "platform/host/program.h"
#include "scores/high_scores.h"
#include "shell/end_menu.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

#ifdef ZELMOR_WINDOW_MODULE
namespace {

// The window front end, from its module: beside the program (a build), else where it is installed, found
// from where the program is (BINDIR/ZELMOR_WINDOW_MODULE_DIR).
int RunWindowModule(int argc, char** argv, const zelmor::ProgramHooks& hooks) {
  std::string folder;
  char self[4096];
  // readlink writes no terminating zero, so the returned length alone marks the end of the path.
  // On failure it is -1 and the folder stays empty.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    folder.assign(self, static_cast<std::size_t>(length));
    // Keeps the last slash so that a file name can be appended directly: /usr/bin/zelmor becomes
    // /usr/bin/.
    folder.resize(folder.rfind('/') + 1);
  }
  std::string beside = folder, installed = folder;
  beside.append(ZELMOR_WINDOW_MODULE);
  installed.append(ZELMOR_WINDOW_MODULE_DIR "/" ZELMOR_WINDOW_MODULE);
  const std::string* const paths[] = {&beside, &installed};
  void* module = nullptr;
  for (const std::string* path : paths) {
    // With no folder the path would be a bare name, which dlopen looks up in the system's library
    // directories, so it is skipped. A missing file only moves the search on to the next place.
    if (folder.empty() || access(path->c_str(), F_OK) != 0) continue;
    // RTLD_NOW resolves every function here, so a module that doesn't fit fails with a message
    // instead of in mid-game. A file that exists but won't load ends the search; the installed one
    // is not tried.
    module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "zelmor: cannot open the window: %s\n", dlerror());
      return 1;
    }
    break;
  }
  if (module == nullptr) {
    std::fputs("zelmor: cannot open the window: " ZELMOR_WINDOW_MODULE " is missing (--headless needs none)\n",
               stderr);
    return 1;
  }
  using Entry = int (*)(int, char**, const zelmor::ProgramHooks*);
  // The lookup is by plain name and the cast is unchecked: the module must export it unmangled,
  // with exactly the signature of Entry.
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "ZelmorRunWindow"));
  if (entry == nullptr) {
    std::fprintf(stderr, "zelmor: cannot open the window: %s\n", dlerror());
    return 1;
  }
  return entry(argc, argv, &hooks);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  zelmor::ProgramHooks hooks;
  hooks.program = zelmor::RunZelmor;
  hooks.gameJson = zelmor::GameStateJson;
  hooks.timerJson = zelmor::TimerStateJson;
  hooks.dataFile = zelmor::kHighScoreFileName;
  hooks.gameOver = zelmor::GameOverShown;
#ifdef __EMSCRIPTEN__
  (void)argc;
  (void)argv;
  return zelmor::RunWeb(hooks);  // in a browser the page is the only front end
#else
  zelmor::ConnectStandardStreams();
  // Help and version are looked for in the whole command line first, so they win over the other
  // options wherever they stand; between these two, the earlier one wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(zelmor::UsageText(zelmor::kHighScoreFileName).c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("zelmor " ZELMOR_VERSION);
      return 0;
    }
  }
  // A pass of its own makes --share win even when --headless comes before it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--share") == 0) return zelmor::RunShare(argc, argv);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return zelmor::RunHeadless(argc, argv, hooks);
  }
#ifdef ZELMOR_WINDOW_MODULE
  return RunWindowModule(argc, argv, hooks);
#else
  return zelmor::RunWindow(argc, argv, hooks);
#endif
#endif
}

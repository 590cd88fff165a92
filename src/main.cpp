// zelmor: picks the backend from the command line and runs the game on it.
#include <cstdio>
#include <cstring>

#include "platform/host/program.h"
#include "scores/high_scores.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

int main(int argc, char** argv) {
  zelmor::ProgramHooks hooks;
  hooks.program = zelmor::RunZelmor;
  hooks.gameJson = zelmor::GameStateJson;
  hooks.timerJson = zelmor::TimerStateJson;
  hooks.dataFile = zelmor::kHighScoreFileName;
#ifdef __EMSCRIPTEN__
  (void)argc;
  (void)argv;
  return zelmor::RunWeb(hooks);  // in a browser the page is the only front end
#else
  zelmor::ConnectStandardStreams();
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--share") == 0) return zelmor::RunShare(argc, argv);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return zelmor::RunHeadless(argc, argv, hooks);
  }
  return zelmor::RunWindow(argc, argv, hooks);
#endif
}

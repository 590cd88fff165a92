// The window front end: its options, the backend, the run, and the last text screen on the terminal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/pc/console.h"
#include "platform/host/input_journal.h"
#include "platform/pc/machine.h"
#include "platform/host/player_folders.h"
#include "platform/host/program.h"
#include "platform/host/replay_link.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/terminal_dump.h"
#include "platform/sdl/window_backend.h"
#include "platform/sdl/window_options.h"

namespace zelmor {

int RunWindow(int argc, char** argv, const ProgramHooks& hooks) {
  // The lasting settings first, then the command line's options over them for this run.
  std::string warning;
  SettingsFile settings = LoadSettings(SettingsPath(), warning);
  WindowOptions options;
  const Settings& kept = settings.values;
  options.scale = kept.scale;
  if (kept.scale != 0) options.scaleFrom = "scale = " + std::to_string(kept.scale) + " in " + settings.path;
  options.fullscreen = kept.fullscreen;
  options.shape.squarePixels = kept.squarePixels;
  options.shape.integerScale = kept.integerScale;
  options.volume = kept.volume;
  options.mute = kept.mute;
  std::string error;
  if (!ParseWindowOptions(argc, argv, options, error)) {
    ReportStartupError("zelmor: " + error + " (zelmor --help lists the options)");
    return 2;
  }
  if (!warning.empty()) std::fprintf(stderr, "zelmor: %s\n", warning.c_str());
  Replay replay;
  if (!options.replayFile.empty() && !LoadReplay(options.replayFile, replay, error)) {
    ReportStartupError("zelmor: " + error);
    return 2;
  }
  ResetMachine();
  ResetJournal();
  if (options.seedGiven) SetRandomSeed(options.seed, true);
  if (!options.replayFile.empty()) StartReplay(std::move(replay));
  if (!options.recordFile.empty() && !StartRecording(options.recordFile, error)) {
    ReportStartupError("zelmor: " + error);
    return 2;
  }
  // The game's file and the screenshots go in the data folder; the recording is open already.
  if (!EnterDataFolder(ChooseDataFolder(options.dataDir, true, hooks.dataFile), error)) {
    ReportStartupError("zelmor: " + error);
    return 2;
  }

  ProgramEnd end;
  CatchStopSignals();
  {
    WindowBackend backend(options);
    if (!backend.HasWindow()) {
      // A game no one can see would only wait for keys that never come: nothing runs.
      ReportStartupError("zelmor: cannot open a window: " + backend.WindowError() + " (try --headless)");
      return 1;
    }
    backend.UseSettings(&settings);
    InstallBackend(&backend);
    end = backend.Run(hooks);
    InstallBackend(nullptr);
  }
  if (StopSignal() != 0) std::fprintf(stderr, "zelmor: stopped by %s\n", StopSignalName());
  const bool journalOk = FinishJournal(end, error);
  if (!journalOk) std::fprintf(stderr, "zelmor: %s\n", error.c_str());

  // As on the PC, the last text screen stays on the display after the program: here, on the terminal.
  if (isatty(STDOUT_FILENO) != 0 && TheMachine().mode == DisplayMode::Text) {
    std::fflush(stdout);
    std::fputs(TextScreenAnsi(TheMachine()).c_str(), stdout);
    std::fflush(stdout);
  }
  // A stop signal's status wins: whoever sent it waits for that.
  if (StopSignal() != 0) return StopSignalStatus();
  if (!journalOk) return options.replayFile.empty() ? 3 : 4;
  return end.exitCode;
}

}  // namespace zelmor

#ifndef _WIN32
// The entry the program looks up when it opens the window backend as a module.
extern "C" __attribute__((visibility("default"))) int ZelmorRunWindow(int argc, char** argv,
                                                                      const zelmor::ProgramHooks* hooks) {
  return zelmor::RunWindow(argc, argv, *hooks);
}
#endif

/*
 * Runs a game program to its end inside the test process, driven by a parsed key script, then lets
 * a test read what the run left in the global machine. Play hands the whole game to Run, which
 * builds the limits and the backend; RunOn seeds the generator, installs the backend and runs the
 * program with its hooks. The screen, speaker and pixel readers look at the machine, not the
 * backend, so they still work after the run.
 */
#include "shell_harness.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/key_script.h"
#include "shell/game_state.h"
#include "shell/game_state_json.h"
#include "shell/main_flow.h"
#include "timer/interval_timer.h"

namespace zelmor::shell_test {

void ShellTest::SetUp() {
  ResetMachine();
  ResetGameState();
  Timer = TimerState{};
  previousDir_ = std::filesystem::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id too: several checkouts may run the same case at the same time.
  std::string name = std::string("zelmor-shell-") + info->test_suite_name() + "-" + info->name() + "-" +
                     std::to_string(getpid());
  // Parameterized tests have slashes in their names, as in Keys/RulesFromTitle, which would split
  // the name into nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  dir_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

void ShellTest::TearDown() {
  InstallBackend(nullptr);
  // Leave the folder first: some systems refuse to delete a process's current directory.
  std::filesystem::current_path(previousDir_);
  std::filesystem::remove_all(dir_);
}

GameRun ShellTest::Play(std::string_view keys, int64_t lingerMs) { return Run(RunZelmor, keys, lingerMs); }

GameRun ShellTest::Run(void (*program)(), std::string_view keys, int64_t lingerMs, int64_t untilMs) {
  HeadlessLimits limits;
  limits.lingerMicros = lingerMs * 1000;
  // Any negative value becomes plain -1, no time limit, instead of being scaled.
  limits.untilMicros = untilMs < 0 ? -1 : untilMs * 1000;
  HeadlessBackend backend(ScriptOf(keys), limits);
  return RunOn(backend, program);
}

KeyScript ShellTest::ScriptOf(std::string_view keys) {
  std::string error;
  std::optional<KeyScript> script = ParseKeyScript(keys, error);
  EXPECT_TRUE(script.has_value()) << error;
  return script.value_or(KeyScript{});
}

GameRun ShellTest::RunOn(Backend& backend, void (*program)(), uint32_t seed) {
  SetRandomSeed(seed, true);
  InstallBackend(&backend);
  ProgramHooks hooks;
  hooks.program = program;
  hooks.gameJson = GameStateJson;
  hooks.timerJson = TimerStateJson;
  GameRun run;
  run.end = RunProgram(hooks);
  run.clockMicros = backend.NowMicros();
  // The backend may be a local of the caller, as in Run, so the global pointer must go before it
  // does.
  InstallBackend(nullptr);
  return run;
}

// Columns and rows count from 1, and a cell is two bytes, character then attribute: column 46, row
// 9 is at byte (8 * 80 + 45) * 2 = 1370.
uint8_t CharAt(int column, int row) { return TheMachine().textBuffer[((row - 1) * 80 + column - 1) * 2]; }
uint8_t AttrAt(int column, int row) { return TheMachine().textBuffer[((row - 1) * 80 + column - 1) * 2 + 1]; }

std::string TextAt(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(column + i, row));
  return text;
}

std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += TextAt(1, row, 80) + "\n";
  return text;
}

int RevealCount() {
  int count = 0;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) count += edge.hz == 100 ? 1 : 0;
  return count;
}

int SpeakerHzAt(int64_t micros) {
  int hz = 0;
  for (const SpeakerEdge& edge : TheMachine().speakerTimeline) {
    // Relies on edges in time order; one exactly at `micros` already counts, and before the first
    // edge the answer is 0.
    if (edge.micros > micros) break;
    hz = edge.hz;
  }
  return hz;
}

uint8_t PixelOf(int x, int y) { return TheMachine().framebuffer[y * kScreenWidth + x]; }

std::string FileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace zelmor::shell_test

// Running the whole game in the test process on the headless backend, and reading the Machine after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/pc/backend.h"
#include "platform/headless/key_script.h"
#include "platform/pc/machine.h"
#include "platform/host/program.h"

namespace zelmor::shell_test {

struct GameRun {
  ProgramEnd end;
  int64_t clockMicros = 0;
};

// Each case in a fresh machine and game, in its own empty directory (the high-score file lands there).
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The whole program with `keys` as its key script, seed 1, as `zelmor --headless` runs it.
  GameRun Play(std::string_view keys, int64_t lingerMs = 5000);
  // `program` instead of the whole game, in the same way; the run also ends when the clock reaches
  // `untilMs` (if not negative).
  GameRun Run(void (*program)(), std::string_view keys, int64_t lingerMs = 5000, int64_t untilMs = -1);
  // `keys` as a key script (a case with a script that does not parse fails).
  static KeyScript ScriptOf(std::string_view keys);
  // `program` on `backend`, seed 1 unless told.
  static GameRun RunOn(Backend& backend, void (*program)(), uint32_t seed = 1);

 private:
  std::filesystem::path previousDir_;
  std::filesystem::path dir_;
};

// The text screen.
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);
std::string TextAt(int column, int row, int length);
std::string ScreenText();  // all 25 rows, one line each

// How many times a reveal reached its last step (its 100 Hz tone).
int RevealCount();
// The speaker's frequency at a moment of the clock.
int SpeakerHzAt(int64_t micros);

uint8_t PixelOf(int x, int y);

// A file of the case's folder (the high-score file), byte for byte.
std::string FileText(const char* path);
void PutFile(const char* path, const std::string& text);

}  // namespace zelmor::shell_test

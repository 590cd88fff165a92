// A backend for the console's tests: a clock that moves only when the services wait, and keystrokes that
// arrive at scripted times, counted as the services take them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pc/backend.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"

namespace zelmor::testing {

struct ScriptedKey {
  int64_t atMicros = 0;
  Keystroke key;
  bool ctrlBreak = false;
};

class ScriptBackend : public Backend {
 public:
  int64_t now = 0;
  std::deque<ScriptedKey> script;
  int polls = 0, waitsForKey = 0, keystrokesTaken = 0, speakerChanges = 0;

  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t deadline) override {
    if (deadline > now) now = deadline;
    PollInput();
  }
  void PollInput() override {
    ++polls;
    while (!script.empty() && script.front().atMicros <= now) {
      if (script.front().ctrlBreak) {
        PressCtrlBreak();
      } else if (!PushKeystroke(script.front().key)) {
        break;  // waits for room, as scripted keys never drop
      }
      script.pop_front();
    }
  }
  void WaitForKey() override {
    ++waitsForKey;
    if (script.empty()) EndRun(EndReason::KeysExhausted);
    if (script.front().atMicros > now) now = script.front().atMicros;
    PollInput();
  }
  void KeystrokeTaken() override { ++keystrokesTaken; }
  void SpeakerChanged() override { ++speakerChanges; }

  // Script helpers: every byte of `text` one keystroke, all arriving at `atMicros`.
  void Type(std::string_view text, int64_t atMicros = 0) {
    for (const char c : text) script.push_back({atMicros, {static_cast<uint8_t>(c), 0}, false});
  }
  void Extended(uint8_t scan, int64_t atMicros = 0) { script.push_back({atMicros, {0, scan}, false}); }
  void Break(int64_t atMicros = 0) { script.push_back({atMicros, {}, true}); }
};

class ConsoleTest : public ::testing::Test {
 protected:
  // Every case starts on the blank screen the game's start-up makes.
  void SetUp() override {
    ResetMachine();
    InstallBackend(&backend);
    TextMode(CO80);
  }
  void TearDown() override {
    InstallBackend(nullptr);
    ResetMachine();
  }

  Machine& machine() { return TheMachine(); }

  // The characters of one screen row (1-25), columns 1-80.
  std::string RowText(int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column) {
      text += static_cast<char>(machine().textBuffer[(row - 1) * kTextColumns * 2 + column * 2]);
    }
    return text;
  }
  uint8_t AttrAt(int column, int row) {
    return machine().textBuffer[(row - 1) * kTextColumns * 2 + (column - 1) * 2 + 1];
  }
  // `text` padded with blanks to a whole row.
  static std::string Row(std::string_view text) {
    std::string row(text);
    row.resize(kTextColumns, ' ');
    return row;
  }

  // Runs `body` and returns how it ended the program (fails the test if it returned).
  template <typename Body>
  ProgramEnd Ending(Body body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end;
    }
    ADD_FAILURE() << "the program did not end";
    return {};
  }

  ScriptBackend backend;
};

}  // namespace zelmor::testing

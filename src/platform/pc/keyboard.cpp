// The keyboard: the BIOS ring of 15 keystrokes that the backends fill, and KeyPressed/ReadKey on it with
// the two codes of an extended key.
#include "platform/pc/keyboard.h"

#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/input_tap.h"
#include "platform/dos/program_end.h"

namespace zelmor {

namespace {

// A polling loop that never waits would spin the window's CPU and freeze the headless clock.
constexpr int64_t kIdleWaitMicros = 1000;

bool CodeWaiting(const Machine& m) { return m.keyCount > 0 || m.pendingScan >= 0; }

}  // namespace

bool PushKeystroke(Keystroke key) {
  Machine& m = TheMachine();
  if (m.keyCount == kKeyBufferSize) return false;
  m.keys[(m.keyHead + m.keyCount) % kKeyBufferSize] = key;
  ++m.keyCount;
  TheInputTap().KeyPushed(key);
  return true;
}

bool KeyBufferFull() { return TheMachine().keyCount == kKeyBufferSize; }

void ClearKeyBuffer() {
  Machine& m = TheMachine();
  m.keyHead = 0;
  m.keyCount = 0;
}

void PressCtrlBreak() {
  TheMachine().breakPending = true;
  TheInputTap().BreakPressed();
}

// A pending Ctrl-Break counts as a key, so that a game polling KeyPressed goes on to the ReadKey that ends it.
bool KeyPressed() {
  return InKeyboardPoll(false, [] {
    Backend& backend = TheBackend();
    backend.PollInput();
    Machine& m = TheMachine();
    if (CodeWaiting(m) || m.breakPending) return true;
    if (!m.delaySinceIdle) {
      backend.WaitUntil(ClockMicros() + kIdleWaitMicros);
      backend.PollInput();
      if (CodeWaiting(m) || m.breakPending) return true;
    }
    m.delaySinceIdle = false;
    return false;
  });
}

int PendingScanCode() { return TheMachine().pendingScan; }

uint8_t ReadKey() {
  Machine& m = TheMachine();
  return InKeyboardPoll(m.keyCount == 0 && m.pendingScan < 0, [&m] {
    CheckBreak();
    if (m.pendingScan >= 0) {
      const auto scan = static_cast<uint8_t>(m.pendingScan);
      m.pendingScan = -1;
      return scan;
    }
    Backend& backend = TheBackend();
    while (m.keyCount == 0) {
      backend.PollInput();
      CheckBreak();
      if (m.keyCount > 0) break;
      TheInputTap().ReadWaits();
      backend.WaitForKey();
      CheckBreak();
    }
    const Keystroke key = m.keys[m.keyHead];
    m.keyHead = (m.keyHead + 1) % kKeyBufferSize;
    --m.keyCount;
    backend.KeystrokeTaken();
    if (key.code == 0) m.pendingScan = key.scan;
    return key.code;
  });
}

uint8_t UpCase(uint8_t code) { return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 32) : code; }

}  // namespace zelmor

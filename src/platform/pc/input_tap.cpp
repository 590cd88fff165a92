/*
 * Holds the tap in force, falling back to a shared pass-through one, and reports polls and waits
 * to it through scope guards.
 */
#include "platform/pc/input_tap.h"

#include <exception>

namespace zelmor {

namespace {
InputTap* installed = nullptr;

InputTap& PassThrough() {
  static InputTap tap;
  return tap;
}
}  // namespace

InputTap& TheInputTap() { return installed != nullptr ? *installed : PassThrough(); }
void InstallInputTap(InputTap* tap) { installed = tap; }

KeyboardPoll::KeyboardPoll(bool mayWait) : unwinding_(std::uncaught_exceptions()) {
  TheInputTap().PollBegins(mayWait);
}

KeyboardPoll::~KeyboardPoll() {
  // Comparing counts lets a poll begun during an earlier unwinding (1 before, 1 after) still
  // complete.
  if (std::uncaught_exceptions() == unwinding_) TheInputTap().PollMadeWhole();
}

BackendWait::BackendWait() : unwinding_(std::uncaught_exceptions()) { TheInputTap().WaitBegins(); }

BackendWait::~BackendWait() {
  if (std::uncaught_exceptions() == unwinding_) TheInputTap().WaitMadeWhole();
}

}  // namespace zelmor

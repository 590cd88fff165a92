#include "platform/pc/backend.h"

#include <algorithm>

#include "platform/dos/program_end.h"
#include "platform/pc/machine.h"

namespace zelmor {

namespace {
Backend* installed = nullptr;

// Without an installed backend (a test that calls the services directly) the clock is virtual, no key
// ever comes, and no limit ends the run by time: a wait for a key ends it as keys-exhausted.
class VirtualClockBackend final : public Backend {
 public:
  int64_t NowMicros() override { return clock_; }
  void WaitUntil(int64_t deadlineMicros) override { clock_ = std::max(clock_, deadlineMicros); }
  void PollInput() override {}
  void WaitForKey() override {
    if (TheMachine().breakPending) CheckBreak();
    EndRun(EndReason::KeysExhausted);
  }

 private:
  int64_t clock_ = 0;
};

Backend& DefaultBackend() {
  static VirtualClockBackend backend;
  return backend;
}
}  // namespace

Backend& TheBackend() { return installed != nullptr ? *installed : DefaultBackend(); }
void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace zelmor

// (stub: to be written)
#include "platform/backend.h"

namespace zelmor {

namespace {
class NullBackend final : public Backend {
 public:
  int64_t NowMicros() override { return now_; }
  // Only a wait moves this clock: at 5000, a deadline of 8000 sets it to 8000, while 3000 leaves
  // it alone.
  void WaitUntil(int64_t deadline) override { if (deadline > now_) now_ = deadline; }
  void PollInput() override {}
  void WaitForKey() override {}
 private:
  int64_t now_ = 0;
};
NullBackend nullBackend;
Backend* installed = nullptr;
}  // namespace

Backend& TheBackend() { return installed != nullptr ? *installed : nullBackend; }
// The caller keeps ownership; null brings back nullBackend.
void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace zelmor

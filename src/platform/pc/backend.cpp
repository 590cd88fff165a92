#include "platform/pc/backend.h"

#include "platform/headless/headless_backend.h"

namespace zelmor {

namespace {
Backend* installed = nullptr;

// Without an installed backend (a test that calls the services directly) the clock is virtual, no key
// ever comes, and no limit ends the run by time: a wait for a key ends it as keys-exhausted.
Backend& DefaultBackend() {
  static HeadlessBackend backend(KeyScript{}, HeadlessLimits{-1, -1});
  return backend;
}
}  // namespace

Backend& TheBackend() { return installed != nullptr ? *installed : DefaultBackend(); }
void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace zelmor

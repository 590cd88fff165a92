// The soak's random player and the backend it plays on: a virtual clock that runs no faster than the
// program waits, and keys that arrive when the player has planned them.
#pragma once

#include <cstdint>

#include "platform/pc/backend.h"

namespace zelmor::soak {

// A new player for a program run, with its own random choices.
void StartPlayer(uint64_t seed);

// The run ends at `limitMicros` of virtual time.
class SoakBackend final : public Backend {
 public:
  explicit SoakBackend(int64_t limitMicros) : limit_(limitMicros) {}

  int64_t NowMicros() override { return clock_; }
  void WaitUntil(int64_t deadline) override;
  void PollInput() override { Deliver(); }
  void WaitForKey() override;

 private:
  void Deliver();

  int64_t limit_;
  int64_t clock_ = 0;
};

}  // namespace zelmor::soak

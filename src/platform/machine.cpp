/*
 * Keeps one machine, made on first use; a reset rebuilds it in place, so its address stays the
 * same.
 */
#include "platform/machine.h"

#include <new>

namespace zelmor {

namespace {
Machine* machine = nullptr;
}

Machine& TheMachine() {
  if (machine == nullptr) machine = new Machine();
  return *machine;
}

void ResetMachine() {
  Machine& m = TheMachine();
  m.~Machine();
  new (&m) Machine();
}

}  // namespace zelmor

/*
 * Creates the single Machine on first demand and resets it in place.
 */
#include "platform/pc/machine.h"

#include <new>

namespace zelmor {

namespace detail {
Machine* theMachine = nullptr;

Machine& CreateMachine() {
  if (theMachine == nullptr) theMachine = new Machine();
  return *theMachine;
}
}  // namespace detail

void ResetMachine() {
  Machine& m = TheMachine();
  m.~Machine();
  // Reusing the storage keeps theMachine's address unchanged.
  new (&m) Machine();
}

}  // namespace zelmor

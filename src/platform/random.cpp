// (stub: to be written)
#include "platform/console.h"

namespace zelmor {

int Random(int) { return 0; }
void Randomize() {}
void SetRandomSeed(uint32_t, bool) {}

}  // namespace zelmor

// (stub: to be written)
#include "platform/console.h"

namespace zelmor {

void Sound(uint16_t) {}
void NoSound() {}

}  // namespace zelmor

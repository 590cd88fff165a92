// (stub until the life loss lands: the marker simply goes back to its start)
#include "play/life_loss.h"

#include "play/movement.h"

namespace zelmor {

void LoseLife() { ResetMarker(); }

}  // namespace zelmor

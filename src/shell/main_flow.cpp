// (stub: to be written)
#include "shell/main_flow.h"

#include "platform/console.h"

namespace zelmor {

void RunZelmor() {
  TextMode(CO80);
  WriteLn("ZELMOR");
}

}  // namespace zelmor

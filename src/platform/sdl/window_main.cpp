// (stub: to be written)
#include "platform/program.h"

namespace zelmor {

int RunWindow(int, char**, const ProgramHooks& hooks) { return RunProgram(hooks).exitCode; }

}  // namespace zelmor

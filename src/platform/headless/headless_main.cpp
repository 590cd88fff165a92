// (stub: to be written)
#include "platform/program.h"

namespace zelmor {

int RunHeadless(int, char**, const ProgramHooks& hooks) { return RunProgram(hooks).exitCode; }

}  // namespace zelmor

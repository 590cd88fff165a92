#include "platform/dos/program_end.h"

namespace zelmor {

void Halt(int code) { throw ProgramEnd{EndReason::Halt, code}; }

void EndRun(EndReason reason, int exitCode) { throw ProgramEnd{reason, exitCode}; }

}  // namespace zelmor

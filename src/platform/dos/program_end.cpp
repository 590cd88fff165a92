/*
 * Both endings throw ProgramEnd, which unwinds the stack to its catcher.
 */
#include "platform/dos/program_end.h"

namespace zelmor {

void Halt(int code) { EndRun(EndReason::Halt, code); }

void EndRun(EndReason reason, int exitCode) {
  // runError stays 0 and fileName empty on this path.
  ProgramEnd end;
  end.reason = reason;
  end.exitCode = exitCode;
  throw end;
}

}  // namespace zelmor

// (stub: to be written)
#include "platform/program.h"

namespace zelmor {

ProgramEnd RunProgram(const ProgramHooks& hooks) {
  try {
    hooks.program();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return ProgramEnd{};
}

std::string UsageText() { return "usage: zelmor [--headless ...]\n"; }

}  // namespace zelmor

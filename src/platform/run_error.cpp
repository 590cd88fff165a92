// (stub: to be written)
#include "platform/program_end.h"

namespace zelmor {

void RunError(int code, std::string_view) { Halt(code); }
std::string_view RunErrorMeaning(int) { return "Unknown error"; }
void CheckBreak() {}

}  // namespace zelmor

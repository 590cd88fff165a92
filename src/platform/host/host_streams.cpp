// The program's standard streams on POSIX hosts: the terminal, a file or a pipe is connected already.
#include "platform/host/program.h"

namespace zelmor {

void ConnectStandardStreams() {}

}  // namespace zelmor

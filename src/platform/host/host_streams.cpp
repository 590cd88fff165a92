// The program's standard streams on POSIX hosts: the terminal, a file or a pipe is connected already.
#include <cstdio>

#include "platform/host/program.h"

namespace zelmor {

void ConnectStandardStreams() {}

bool HostIsWindows() { return false; }

void ReportStartupError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace zelmor

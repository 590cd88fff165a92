// A file made anew for writing, never one that was there: a name taken by anything (a file, a link, also
// one that leads nowhere) is refused and left alone (new_file_posix.cpp, new_file_windows.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace zelmor {

// The new file open for binary writing, or nullptr with the system's error number in `error` (EEXIST:
// the name is taken).
std::FILE* OpenNewFile(const std::string& path, int& error);

}  // namespace zelmor

// A new file on POSIX systems: O_EXCL with O_CREAT, which never follows a link.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/media/new_file.h"

namespace zelmor {

std::FILE* OpenNewFile(const std::string& path, int& error) {
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (handle < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(handle, "wb");
  if (file == nullptr) {
    error = errno;
    ::close(handle);
    ::unlink(path.c_str());
  }
  return file;
}

}  // namespace zelmor

// Writing the settings file whole on POSIX systems: mkstemp beside it, fsync, rename.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdl/settings_store.h"

namespace zelmor {

// The temporary file sits in the target's own folder because rename replaces a file in one step
// only within one filesystem.
bool WriteSettingsText(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path;
  // Renaming onto a link would replace the link itself.
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);  // the file it points to
  // A failure here goes unchecked, since mkstemp then fails and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string temp = target.string() + ".new-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  bool ok = true;
  // write may take only part of the text, so each pass resumes at `done`; empty text skips the
  // loop.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so a crash cannot leave the new name on unwritten data.
  if (ok) ok = ::fsync(fd) == 0;
  const int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : saved);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zelmor

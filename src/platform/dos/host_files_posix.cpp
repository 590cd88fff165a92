// The host's files on a POSIX system: open, read, write, rename, and the checks that decide whether a
// save may replace the old file or must write into it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/dos/host_files.h"

namespace zelmor {

namespace {

// The error number of the disk operating system for what the host reported.
int ErrorNumber(int error, int otherwise) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case EBUSY: case ENXIO: return kAccessDenied;
    case EROFS: return kWriteProtected;
    case EXDEV: return kCannotRenameAcrossDrives;
    case ENOSPC: case EDQUOT: case EFBIG: return kDiskWriteError;
    default: return otherwise;
  }
}

// Opens without waiting for anyone (a FIFO's other end) and keeps only an ordinary file, which then
// blocks as usual.
int OpenOrdinary(const char* name, int flags, int& handle) {
  handle = -1;
  struct stat before {};
  if (::stat(name, &before) == 0 && !S_ISREG(before.st_mode)) return kAccessDenied;
  handle = ::open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (handle < 0) return ErrorNumber(errno, kAccessDenied);
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(handle);
    handle = -1;
    return kAccessDenied;
  }
  return 0;
}

bool IsSymbolicLink(const char* name) {
  struct stat info {};
  return ::lstat(name, &info) == 0 && S_ISLNK(info.st_mode);
}

// The folder of a path and its last part.
void SplitPath(const char* path, char (&folder)[kHostPathLimit], std::string_view& base) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::snprintf(folder, sizeof folder, ".");
    base = path;
  } else {
    std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash == path ? 1 : slash - path), path);
    base = slash + 1;
  }
}

// The process id in a new file's name "BASE.PID-SERIAL.new", or 0 when the name is not one.
long NewFilePid(std::string_view entry, std::string_view base) {
  constexpr std::string_view kEnding = ".new";
  if (entry.size() <= base.size() + 1 + kEnding.size() || entry.substr(0, base.size()) != base ||
      entry[base.size()] != '.' || entry.substr(entry.size() - kEnding.size()) != kEnding) {
    return 0;
  }
  const std::string_view middle = entry.substr(base.size() + 1, entry.size() - base.size() - 1 - kEnding.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9' || (i < dash && pid > 99'999'999)) return 0;
    if (i < dash) pid = pid * 10 + (middle[i] - '0');
  }
  return pid;
}

// Removes the new files that earlier saves of this file left behind when they were stopped midway: those
// of a process that no longer runs, and that no save holds locked. Another game saving at the same time
// keeps its own.
void RemoveLeftoverNewFiles(const char* target) {
  char folder[kHostPathLimit];
  std::string_view base;
  SplitPath(target, folder, base);
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return;
  const int dirHandle = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = NewFilePid(entry->d_name, base);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    const int handle = ::openat(dirHandle, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) continue;
    struct stat info {};
    if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && ::flock(handle, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(dirHandle, entry->d_name, 0);
    }
    ::close(handle);
  }
  ::closedir(dir);
}

// The new file beside the target, locked while it is written, under a name no other run uses at the same
// time. Returns the host's error (0 when made).
int MakeNewFile(HostSave& save) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(save.newName, sizeof save.newName, "%s.%ld-%u.new", save.target, static_cast<long>(::getpid()),
                  serial++);
    save.handle = ::open(save.newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (save.handle >= 0) {
      (void)::flock(save.handle, LOCK_EX | LOCK_NB);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  save.newName[0] = '\0';
  return error;
}

void DropNewFile(HostSave& save) {
  if (save.handle >= 0) ::close(save.handle);
  save.handle = -1;
  if (save.newName[0] != '\0') ::unlink(save.newName);
  save.newName[0] = '\0';
}

// The new file takes the old one's owner, group and mode, or it is no replacement for it.
bool TakeOver(HostSave& save, const struct stat& old) {
  struct stat made {};
  if (::fstat(save.handle, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(save.handle, made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(save.handle, old.st_mode & 07777) == 0;
}

// Writes into the old file itself, emptied first.
int WriteInPlace(HostSave& save, int handle) {
  save.handle = handle;
  save.replacing = false;
  if (::ftruncate(handle, 0) != 0) return ErrorNumber(errno, kDiskWriteError);
  return 0;
}

}  // namespace

int OpenForReading(const char* name, HostFile& file) {
  CloseFile(file);
  return OpenOrdinary(name, O_RDONLY, file.handle);
}

int ReadSome(HostFile& file, uint8_t* into, std::size_t capacity, std::size_t& got) {
  ssize_t count;
  do {
    count = ::read(file.handle, into, capacity);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return ErrorNumber(errno, kDiskReadError);
  got = static_cast<std::size_t>(count);
  return 0;
}

void CloseFile(HostFile& file) {
  if (file.handle >= 0) ::close(file.handle);
  file.handle = -1;
}

int BeginSave(const char* name, HostSave& save) {
  AbandonSave(save);
  std::snprintf(save.target, sizeof save.target, "%s", name);
  int old = -1;
  const int openError = OpenOrdinary(name, O_WRONLY, old);
  if (openError == kFileNotFound && IsSymbolicLink(name)) {
    // A link to a file not yet made: the file is made where the link points, and the link stays.
    const int error = OpenOrdinary(name, O_WRONLY | O_CREAT, old);
    if (error != 0) return error == kFileNotFound ? kPathNotFound : error;
    RemoveLeftoverNewFiles(name);
    return WriteInPlace(save, old);
  }
  if (openError == kFileNotFound) {
    // No file yet: the new one appears whole under the name.
    RemoveLeftoverNewFiles(name);
    const int error = MakeNewFile(save);
    if (error != 0) return error == ENOENT ? kPathNotFound : ErrorNumber(error, kAccessDenied);
    save.replacing = true;
    return 0;
  }
  if (openError != 0) return openError;

  struct stat info {};
  if (::fstat(old, &info) != 0) {
    ::close(old);
    return ErrorNumber(errno, kDiskWriteError);
  }
  if (IsSymbolicLink(name) && ::realpath(name, save.target) == nullptr) {
    std::snprintf(save.target, sizeof save.target, "%s", name);
  }
  RemoveLeftoverNewFiles(save.target);
  const bool mayReplace = info.st_nlink == 1 && (::geteuid() == 0 || info.st_uid == ::geteuid());
  if (!mayReplace) return WriteInPlace(save, old);
  const int error = MakeNewFile(save);
  if (error == EACCES || error == EPERM || error == EROFS) return WriteInPlace(save, old);
  if (error != 0) {
    ::close(old);
    return ErrorNumber(error, kAccessDenied);
  }
  if (!TakeOver(save, info)) {
    DropNewFile(save);
    return WriteInPlace(save, old);
  }
  ::close(old);
  save.replacing = true;
  return 0;
}

int SaveBytes(HostSave& save, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(save.handle, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return ErrorNumber(written < 0 ? errno : ENOSPC, kDiskWriteError);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

int FinishSave(HostSave& save) {
  // On the disk first, then in the old file's place: a crash in between leaves the old file.
  if (::fsync(save.handle) != 0 && errno != EINVAL) return ErrorNumber(errno, kDiskWriteError);
  const int handle = save.handle;
  save.handle = -1;
  if (::close(handle) != 0 && errno != EINTR) return ErrorNumber(errno, kDiskWriteError);
  if (save.replacing) {
    if (::rename(save.newName, save.target) != 0) return ErrorNumber(errno, kAccessDenied);
    save.newName[0] = '\0';
  }
  return 0;
}

void AbandonSave(HostSave& save) {
  DropNewFile(save);
  save.replacing = false;
}

int QueryAttributes(const char* name, uint16_t& attributes) {
  struct stat info {};
  if (::stat(name, &info) != 0) return ErrorNumber(errno, kFileNotFound);
  const bool mayWrite = ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0;
  attributes = static_cast<uint16_t>((S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeArchive) |
                                     (mayWrite ? 0 : kAttributeReadOnly));
  return 0;
}

}  // namespace zelmor

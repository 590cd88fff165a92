// The host's files on a POSIX system: open, read, write, rename, and the checks that decide whether a
// save may replace the old file or must write into it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

void CloseOld(HostSave& save) {
  if (save.old >= 0) ::close(save.old);
  save.old = -1;
}

// The old file's extended attributes on the new one: its access control list, a user's notes. An
// attribute the new file already has as it is (a security label given to every new file) is left alone.
// False when one cannot be copied (too large, or one only the system may set).
bool CopyExtendedAttributes([[maybe_unused]] int from, [[maybe_unused]] int to) {
#if defined(__linux__)
  char names[4096];
  const ssize_t length = ::flistxattr(from, names, sizeof names);
  if (length < 0) return errno == ENOTSUP;  // a file system that keeps none
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    const char* name = names + at;
    char value[4096], present[4096];
    const ssize_t size = ::fgetxattr(from, name, value, sizeof value);
    if (size < 0) return false;
    const ssize_t has = ::fgetxattr(to, name, present, sizeof present);
    if (has == size && std::memcmp(value, present, static_cast<std::size_t>(size)) == 0) continue;
    if (::fsetxattr(to, name, value, static_cast<std::size_t>(size), 0) != 0) return false;
  }
#endif
  return true;
}

// The whole contents from the file's start in one write, the file cut to their length, and on the disk:
// stopped at any moment, the file holds the old contents or the new ones at its start.
int WriteWhole(int handle, const char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const ssize_t written = ::pwrite(handle, bytes + done, count - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return ErrorNumber(written < 0 ? errno : ENOSPC, kDiskWriteError);
    done += static_cast<std::size_t>(written);
  }
  if (::ftruncate(handle, static_cast<off_t>(count)) != 0) return ErrorNumber(errno, kDiskWriteError);
  if (::fsync(handle) != 0 && errno != EINVAL) return ErrorNumber(errno, kDiskWriteError);
  return 0;
}

// The folder's entry for the renamed file on the disk too (where the folder can be flushed).
void FlushFolder(const char* target) {
  char folder[kHostPathLimit];
  std::string_view base;
  SplitPath(target, folder, base);
  const int handle = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  (void)::fsync(handle);
  ::close(handle);
}

// Renames the new file to the target where there is no file under that name (EEXIST where there is):
// a rename that replaces nothing, or a second name and the first one removed where the file system has
// no such rename.
int PutInEmptyPlace(const char* made, const char* target) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, made, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  if (::link(made, target) == 0) {
    (void)::unlink(made);
    return 0;
  }
  if (errno == EEXIST || errno == ENOENT || errno == ENOTDIR || errno == EACCES) return errno;
  return ::rename(made, target) == 0 ? 0 : errno;  // a file system without links (FAT)
}

// Where the new file cannot be made for a reason that writing into the old one does not meet: a folder
// that may not be written or is on a read-only disk, has no room for another file, or takes no name as
// long as the new file's.
bool WriteInPlaceInstead(int error) {
  switch (error) {
    case EACCES: case EPERM: case EROFS: case ENOSPC: case EDQUOT: case ENAMETOOLONG: return true;
    default: return false;
  }
}

// The new file takes the old one's owner, group, mode and extended attributes, or it is no replacement
// for it.
bool TakeOver(HostSave& save, const struct stat& old) {
  struct stat made {};
  if (::fstat(save.handle, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(save.handle, made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(save.handle, old.st_mode & 07777) == 0 && CopyExtendedAttributes(save.old, save.handle);
}

// The save goes into the old file itself (at its end).
int WriteInPlace(HostSave& save, int handle) {
  save.old = handle;
  save.replacing = false;
  return 0;
}

// Waits for the lock on the file open as `handle`, for as long as a save can take: false at once where
// the file system keeps no locks.
bool WaitForLock(int handle) {
  constexpr int kTries = 1000;
  const timespec pause{0, 10'000'000};  // 10 ms: 10 s in all
  for (int tries = 0; tries < kTries;) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    ::nanosleep(&pause, nullptr);
    ++tries;
  }
  return false;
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
    save.fresh = true;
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
  if (WriteInPlaceInstead(error)) return WriteInPlace(save, old);
  if (error != 0) {
    ::close(old);
    return ErrorNumber(error, kAccessDenied);
  }
  save.old = old;
  if (!TakeOver(save, info)) {
    DropNewFile(save);
    return WriteInPlace(save, old);
  }
  save.replacing = true;
  return 0;
}

int FinishSave(HostSave& save, const char* bytes, std::size_t count) {
  if (!save.replacing) {
    const int error = WriteWhole(save.old, bytes, count);
    CloseOld(save);
    return error;
  }
  // On the disk first, then in the old file's place: a crash in between leaves the old file.
  for (std::size_t done = 0; done < count;) {
    const ssize_t written = ::write(save.handle, bytes + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return ErrorNumber(written < 0 ? errno : ENOSPC, kDiskWriteError);
    done += static_cast<std::size_t>(written);
  }
  if (::fsync(save.handle) != 0 && errno != EINVAL) return ErrorNumber(errno, kDiskWriteError);
  const int handle = save.handle;
  save.handle = -1;
  if (::close(handle) != 0 && errno != EINTR) return ErrorNumber(errno, kDiskWriteError);
  if (save.fresh) {
    const int error = PutInEmptyPlace(save.newName, save.target);
    if (error == EEXIST) {
      DropNewFile(save);  // another program's file came first
      return 0;
    }
    if (error != 0) return ErrorNumber(error, kAccessDenied);
    save.newName[0] = '\0';
    FlushFolder(save.target);
    return 0;
  }
  if (::rename(save.newName, save.target) != 0) {
    const int error = errno;
    // The name is a mount point of its own (a bind-mounted file), or the link leads to another disk:
    // the old file takes the contents itself.
    if ((error != EBUSY && error != EXDEV) || save.old < 0) return ErrorNumber(error, kAccessDenied);
    DropNewFile(save);
    save.replacing = false;
    return FinishSave(save, bytes, count);
  }
  save.newName[0] = '\0';
  save.replacing = false;
  CloseOld(save);
  FlushFolder(save.target);
  return 0;
}

void AbandonSave(HostSave& save) {
  DropNewFile(save);
  CloseOld(save);
  save.replacing = false;
  save.fresh = false;
}

bool LockHostFile(const char* name, HostLock& lock) {
  UnlockHostFile(lock);
  // A save that replaced the file while this one waited leaves the lock on the old file: then the file
  // now under the name is locked.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int handle = -1;
    if (OpenOrdinary(name, O_RDONLY, handle) != 0 && OpenOrdinary(name, O_WRONLY, handle) != 0) return false;
    if (!WaitForLock(handle)) {
      ::close(handle);
      return false;
    }
    struct stat held {}, named {};
    if (::fstat(handle, &held) == 0 && ::stat(name, &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      lock.handle = handle;
      return true;
    }
    ::close(handle);
  }
  return false;
}

void UnlockHostFile(HostLock& lock) {
  if (lock.handle >= 0) ::close(lock.handle);
  lock.handle = -1;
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

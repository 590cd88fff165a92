// The host's files on Windows: host_files.h's promises kept with the Win32 file calls. Names are UTF-8
// and opened in their wide form, so every letter works whatever the system's code page. Bytes go to the
// disk as they are, never through a text mode (which ends a line in 13 13 10). A save that replaces puts
// the new file in the old one's place with ReplaceFile, which keeps the old file's attributes and access
// rights, or MoveFileEx where there is nothing to keep: rename refuses to replace an existing file here.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/dos/host_files.h"

namespace zelmor {

namespace {

// The error number of the disk operating system for what Windows reported (its codes began as those).
int ErrorNumber(DWORD error, int otherwise) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_CANT_RESOLVE_FILENAME: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_CURRENT_DIRECTORY:
    case ERROR_PIPE_BUSY:
      return kAccessDenied;
    case ERROR_WRITE_PROTECT: return kWriteProtected;
    case ERROR_NOT_SAME_DEVICE: return kCannotRenameAcrossDrives;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case ERROR_FILE_TOO_LARGE: return kDiskWriteError;
    default: return otherwise;
  }
}

// The UTF-8 name as the wide calls take it; a name that is not UTF-8 is read in the system's code page.
std::wstring Wide(const char* name) {
  for (const UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
    if (length <= 0) continue;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(page, flags, name, -1, wide.data(), length);
    wide.pop_back();  // the terminating zero
    return wide;
  }
  return {};
}

// HostFile and HostSave keep the C runtime's number for a handle; the runtime owns the handle then.
HANDLE Native(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

int Adopt(HANDLE native, int flags, int& handle) {
  handle = _open_osfhandle(reinterpret_cast<intptr_t>(native), flags | _O_BINARY);
  if (handle >= 0) return 0;
  CloseHandle(native);
  return kTooManyOpenFiles;
}

// Opens an existing name and keeps it only if it is an ordinary file on a disk: a folder, a device (CON,
// NUL, a serial port) or a pipe is refused. Opening never waits for a pipe's other end.
int OpenOrdinary(const char* name, DWORD access, DWORD creation, int& handle) {
  handle = -1;
  const std::wstring wide = Wide(name);
  const DWORD before = GetFileAttributesW(wide.c_str());
  if (before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_DIRECTORY) != 0) return kAccessDenied;
  const HANDLE native = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native == INVALID_HANDLE_VALUE) return ErrorNumber(GetLastError(), kAccessDenied);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(native) != FILE_TYPE_DISK || !GetFileInformationByHandle(native, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(native);
    return kAccessDenied;
  }
  return Adopt(native, access == GENERIC_READ ? _O_RDONLY : _O_WRONLY, handle);
}

bool IsSymbolicLink(const char* name) {
  const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The file an open handle stands for, by its full name (through a link, the file it points to), UTF-8.
bool FinalName(int handle, char* target, std::size_t capacity) {
  wchar_t wide[kHostPathLimit];
  const DWORD length = GetFinalPathNameByHandleW(Native(handle), wide, kHostPathLimit, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= kHostPathLimit) return false;
  // \\?\C:\folder\file as C:\folder\file where the shorter form names the same file.
  const wchar_t* shown = wide;
  if (std::wcsncmp(wide, L"\\\\?\\", 4) == 0 && wide[4] != L'\0' && wide[5] == L':') shown = wide + 4;
  return WideCharToMultiByte(CP_UTF8, 0, shown, -1, target, static_cast<int>(capacity), nullptr, nullptr) > 0;
}

// The folder of a path (up to its last \ or /) and its last part.
void SplitPath(const char* path, std::string& folder, std::string_view& base) {
  const char* slash = std::strrchr(path, '\\');
  const char* other = std::strrchr(path, '/');
  if (other != nullptr && (slash == nullptr || other > slash)) slash = other;
  if (slash == nullptr) {
    folder = ".";
    base = path;
  } else {
    folder.assign(path, static_cast<std::size_t>(slash - path));
    if (folder.empty() || folder.back() == ':') folder += '\\';
    base = slash + 1;
  }
}

// The process id in a new file's name "BASE.PID-SERIAL.new", or 0 when the name is not one.
unsigned long NewFilePid(std::string_view entry, std::string_view base) {
  constexpr std::string_view kEnding = ".new";
  if (entry.size() <= base.size() + 1 + kEnding.size() || entry.substr(0, base.size()) != base ||
      entry[base.size()] != '.' || entry.substr(entry.size() - kEnding.size()) != kEnding) {
    return 0;
  }
  const std::string_view middle = entry.substr(base.size() + 1, entry.size() - base.size() - 1 - kEnding.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return 0;
  unsigned long pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9' || (i < dash && pid > 99'999'999)) return 0;
    if (i < dash) pid = pid * 10 + static_cast<unsigned long>(middle[i] - '0');
  }
  return pid;
}

bool StillRunning(unsigned long pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Removes the new files that earlier saves of this file left behind when they were stopped midway: those
// of a process that no longer runs. A save holds its new file open without letting it be deleted, so
// another game saving at the same time keeps its own.
void RemoveLeftoverNewFiles(const char* target) {
  std::string folder;
  std::string_view base;
  SplitPath(target, folder, base);
  const std::wstring pattern = Wide((folder + "\\" + std::string(base) + ".*.new").c_str());
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char entry[MAX_PATH * 4];
    if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, entry, sizeof entry, nullptr, nullptr) <= 0) continue;
    const unsigned long pid = NewFilePid(entry, base);
    if (pid == 0 || pid == GetCurrentProcessId() || StillRunning(pid)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    DeleteFileW(Wide((folder + "\\" + entry).c_str()).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The new file beside the target, which no one may delete while it is written, under a name no other
// run uses at the same time. Returns Windows' error (0 when made).
DWORD MakeNewFile(HostSave& save) {
  static unsigned serial = 0;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(save.newName, sizeof save.newName, "%s.%lu-%u.new", save.target,
                  static_cast<unsigned long>(GetCurrentProcessId()), serial++);
    const HANDLE native = CreateFileW(Wide(save.newName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (native != INVALID_HANDLE_VALUE) {
      if (Adopt(native, _O_WRONLY, save.handle) == 0) return ERROR_SUCCESS;
      DeleteFileW(Wide(save.newName).c_str());
      error = ERROR_TOO_MANY_OPEN_FILES;
      break;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  save.newName[0] = '\0';
  return error;
}

void DropNewFile(HostSave& save) {
  if (save.handle >= 0) _close(save.handle);
  save.handle = -1;
  if (save.newName[0] != '\0') DeleteFileW(Wide(save.newName).c_str());
  save.newName[0] = '\0';
}

// The save goes into the old file itself (at its end).
int WriteInPlace(HostSave& save, int handle) {
  save.old = handle;
  save.replacing = false;
  return 0;
}

int WriteAll(int handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    const DWORD chunk = count < 0x40000000u ? static_cast<DWORD>(count) : 0x40000000u;
    DWORD written = 0;
    if (!WriteFile(Native(handle), bytes, chunk, &written, nullptr)) return ErrorNumber(GetLastError(), kDiskWriteError);
    if (written == 0) return kDiskWriteError;
    bytes += written;
    count -= written;
  }
  return 0;
}

// The whole contents from the file's start, the file cut to their length, and on the disk.
int WriteWhole(int handle, const char* bytes, std::size_t count) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(Native(handle), start, nullptr, FILE_BEGIN)) return ErrorNumber(GetLastError(), kDiskWriteError);
  if (const int error = WriteAll(handle, bytes, count); error != 0) return error;
  if (!SetEndOfFile(Native(handle)) || !FlushFileBuffers(Native(handle))) {
    return ErrorNumber(GetLastError(), kDiskWriteError);
  }
  return 0;
}

void CloseOld(HostSave& save) {
  if (save.old >= 0) _close(save.old);
  save.old = -1;
}

}  // namespace

int OpenForReading(const char* name, HostFile& file) {
  CloseFile(file);
  return OpenOrdinary(name, GENERIC_READ, OPEN_EXISTING, file.handle);
}

int ReadSome(HostFile& file, uint8_t* into, std::size_t capacity, std::size_t& got) {
  const DWORD chunk = capacity < 0x40000000u ? static_cast<DWORD>(capacity) : 0x40000000u;
  DWORD count = 0;
  if (!ReadFile(Native(file.handle), into, chunk, &count, nullptr)) return ErrorNumber(GetLastError(), kDiskReadError);
  got = count;
  return 0;
}

void CloseFile(HostFile& file) {
  if (file.handle >= 0) _close(file.handle);
  file.handle = -1;
}

int BeginSave(const char* name, HostSave& save) {
  AbandonSave(save);
  std::snprintf(save.target, sizeof save.target, "%s", name);
  // A read-only file stays as it is, as the disk operating system refused it (also to an administrator).
  const DWORD marks = GetFileAttributesW(Wide(name).c_str());
  if (marks != INVALID_FILE_ATTRIBUTES && (marks & FILE_ATTRIBUTE_READONLY) != 0) return kAccessDenied;
  int old = -1;
  const int openError = OpenOrdinary(name, GENERIC_WRITE, OPEN_EXISTING, old);
  if (openError == kFileNotFound && IsSymbolicLink(name)) {
    // A link to a file not yet made: the file is made where the link points, and the link stays.
    const int error = OpenOrdinary(name, GENERIC_WRITE, OPEN_ALWAYS, old);
    if (error != 0) return error == kFileNotFound ? kPathNotFound : error;
    RemoveLeftoverNewFiles(name);
    return WriteInPlace(save, old);
  }
  if (openError == kFileNotFound) {
    // No file yet: the new one appears whole under the name.
    RemoveLeftoverNewFiles(name);
    const DWORD error = MakeNewFile(save);
    if (error != ERROR_SUCCESS) {
      return error == ERROR_FILE_NOT_FOUND ? kPathNotFound : ErrorNumber(error, kAccessDenied);
    }
    save.replacing = true;
    save.fresh = true;
    return 0;
  }
  if (openError != 0) return openError;

  // A file with other names (hard links) is written in place, so that every name keeps it. (A file
  // system that counts no links says 0: one name is taken.)
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(Native(old), &info)) {
    _close(old);
    return ErrorNumber(GetLastError(), kDiskWriteError);
  }
  if (!FinalName(old, save.target, sizeof save.target)) std::snprintf(save.target, sizeof save.target, "%s", name);
  RemoveLeftoverNewFiles(save.target);
  if (info.nNumberOfLinks > 1) return WriteInPlace(save, old);
  const DWORD error = MakeNewFile(save);
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_DISK_FULL ||
      error == ERROR_FILENAME_EXCED_RANGE) {
    return WriteInPlace(save, old);
  }
  if (error != ERROR_SUCCESS) {
    _close(old);
    return ErrorNumber(error, kAccessDenied);
  }
  _close(old);  // ReplaceFile takes the place of a file no one holds open
  save.replacing = true;
  return 0;
}

int FinishSave(HostSave& save, const char* bytes, std::size_t count) {
  if (!save.replacing) {
    const int error = WriteWhole(save.old, bytes, count);
    CloseOld(save);
    return error;
  }
  if (const int error = WriteAll(save.handle, bytes, count); error != 0) return error;
  // On the disk first, then in the old file's place: a crash in between leaves the old file.
  if (!FlushFileBuffers(Native(save.handle))) return ErrorNumber(GetLastError(), kDiskWriteError);
  const int handle = save.handle;
  save.handle = -1;
  if (_close(handle) != 0) return kDiskWriteError;
  if (save.replacing) {
    const std::wstring target = Wide(save.target), made = Wide(save.newName);
    // The old file's marks (hidden, system, archive) and access rights go over to the new contents; where
    // there is no old file, or the file system cannot keep them, the new one is moved into its place.
    const DWORD marks = GetFileAttributesW(target.c_str());
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (marks != INVALID_FILE_ATTRIBUTES && (marks & kKept) != 0) SetFileAttributesW(made.c_str(), marks & kKept);
    if (save.fresh) {
      // Only where there is still no file: one another program made meanwhile stays.
      if (!MoveFileExW(made.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return ErrorNumber(error, kAccessDenied);
        DropNewFile(save);
        return 0;
      }
      save.newName[0] = '\0';
      return 0;
    }
    const bool replaced =
        marks != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), made.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced && !MoveFileExW(made.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ErrorNumber(GetLastError(), kAccessDenied);
    }
    save.newName[0] = '\0';
  }
  return 0;
}

void AbandonSave(HostSave& save) {
  DropNewFile(save);
  CloseOld(save);
  save.replacing = false;
  save.fresh = false;
}

// The lock is a named mutex of the file's full name (in lower case), not a lock on the file itself: a save
// replaces the file with ReplaceFile, which a file another program holds open would refuse. It binds the
// programs of one machine.
bool LockHostFile(const char* name, HostLock& lock) {
  UnlockHostFile(lock);
  wchar_t full[kHostPathLimit];
  const DWORD length = GetFullPathNameW(Wide(name).c_str(), kHostPathLimit, full, nullptr);
  if (length == 0 || length >= kHostPathLimit) return false;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a of the name's letters
  for (DWORD i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<uint64_t>(towlower(full[i]))) * 1099511628211ull;
  }
  wchar_t mutexName[64];
  std::swprintf(mutexName, 64, L"Local\\zelmor-file-%016llx", static_cast<unsigned long long>(hash));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName);
  if (mutex == nullptr) return false;
  const DWORD waited = WaitForSingleObject(mutex, 10000);  // as long as a save can take
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {  // abandoned: its holder ended, and it is ours
    CloseHandle(mutex);
    return false;
  }
  lock.mutex = mutex;
  return true;
}

void UnlockHostFile(HostLock& lock) {
  if (lock.handle >= 0) _close(lock.handle);
  lock.handle = -1;
  if (lock.mutex != nullptr) {
    ReleaseMutex(static_cast<HANDLE>(lock.mutex));
    CloseHandle(static_cast<HANDLE>(lock.mutex));
  }
  lock.mutex = nullptr;
}

int QueryAttributes(const char* name, uint16_t& attributes) {
  const DWORD found = GetFileAttributesW(Wide(name).c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return ErrorNumber(GetLastError(), kFileNotFound);
  attributes = static_cast<uint16_t>(((found & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kAttributeDirectory : kAttributeArchive) |
                                     ((found & FILE_ATTRIBUTE_READONLY) != 0 ? kAttributeReadOnly : 0));
  return 0;
}

}  // namespace zelmor

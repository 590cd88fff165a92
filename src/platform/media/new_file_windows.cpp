// A new file on Windows: CREATE_NEW, which fails on any name that is there (also a link).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>

#include "platform/media/new_file.h"

namespace zelmor {

namespace {

// The name, UTF-8 as the program has it, in Windows' wide form.
std::wstring Wide(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
}

}  // namespace

std::FILE* OpenNewFile(const std::string& path, int& error) {
  const HANDLE native = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    error = why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS ? EEXIST
            : why == ERROR_DISK_FULL || why == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                       : EACCES;
    return nullptr;
  }
  const int handle = _open_osfhandle(reinterpret_cast<intptr_t>(native), _O_WRONLY | _O_BINARY);
  std::FILE* file = handle >= 0 ? _fdopen(handle, "wb") : nullptr;
  if (file == nullptr) {
    error = EMFILE;
    if (handle >= 0) {
      _close(handle);
    } else {
      CloseHandle(native);
    }
    DeleteFileW(Wide(path).c_str());
  }
  return file;
}

}  // namespace zelmor

// Writing the settings file whole on Windows: a new file beside it with the wide calls (names are
// UTF-8), flushed, then moved over the old one with MoveFileEx, which replaces it where rename refuses to.
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host/utf8_path.h"
#include "platform/sdl/settings_store.h"

namespace zelmor {

bool WriteSettingsText(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = PathOf(path);
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);  // the file it points to
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::wstring made =
      target.wstring() + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
  const auto fail = [&](DWORD code) {
    error = "cannot write " + path + ": " + std::system_category().message(static_cast<int>(code));
    DeleteFileW(made.c_str());
    return false;
  };
  const HANDLE file = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    DWORD written = 0;
    const std::size_t rest = text.size() - done;
    ok = WriteFile(file, text.data() + done, rest < 0x40000000u ? static_cast<DWORD>(rest) : 0x40000000u, &written,
                   nullptr) &&
         written > 0;
    done += written;
  }
  if (ok) ok = FlushFileBuffers(file);
  const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  if (!ok) return fail(code);
  if (!MoveFileExW(made.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(GetLastError());
  }
  return true;
}

}  // namespace zelmor

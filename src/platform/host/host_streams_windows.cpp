// The program's standard streams on Windows. The program is a window program, so Windows gives it no
// console: started from a command prompt, its text would go nowhere. Each stream that is not sent to a
// file or a pipe is connected to the console of the prompt it was started from, which then shows UTF-8
// and the colours of the last text screen. (The prompt does not wait for a window program: `start /wait
// zelmor --help` shows the text before the next prompt.)
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/host/program.h"

namespace zelmor {

namespace {

bool Connected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool errorSeen = false;  // standard error reaches a console, a file or a pipe

}  // namespace

void ConnectStandardStreams() {
  const bool out = Connected(STD_OUTPUT_HANDLE), err = Connected(STD_ERROR_HANDLE);
  errorSeen = err;
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  errorSeen = true;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
  SetConsoleOutputCP(CP_UTF8);
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
}

bool HostIsWindows() { return true; }

void ReportStartupError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  if (errorSeen) return;
  std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(), static_cast<int>(text.size()));
  MessageBoxW(nullptr, text.c_str(), L"ZELMOR", MB_OK | MB_ICONERROR);
}

}  // namespace zelmor

// What the tests need of the host beyond the C++ library, the same on POSIX and on Windows: setting and
// removing an environment variable, and a scratch folder of their own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zelmor::test_host {

inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes the variable
#else
  unsetenv(name);
#endif
}

// A new, empty folder under the system's temporary folder, named `prefix`- and a random part; only its
// owner may enter it. Empty where none could be made.
inline std::filesystem::path ScratchFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code failure;
  const fs::path temp = fs::temp_directory_path(failure);
  if (failure) return {};
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char part[16];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(entropy()));
    const fs::path dir = temp / (prefix + "-" + part);
    if (fs::create_directory(dir, failure)) {
      fs::permissions(dir, fs::perms::owner_all, failure);
      return dir;
    }
    if (failure) return {};
  }
  return {};
}

}  // namespace zelmor::test_host

// Writing the settings file whole, as the high-score file is saved (host/whole_file.h).
#include "platform/sdl/settings_store.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host/utf8_path.h"
#include "platform/host/whole_file.h"

namespace zelmor {

namespace {

// The new files that earlier versions' writes left when they were stopped midway: NAME.new-XXXXXX.
void RemoveOldLeftovers(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = NameOf(target.filename()) + ".new-";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = NameOf(it->path().filename());
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        it->symlink_status(ec).type() == fs::file_type::regular) {
      fs::remove(it->path(), ec);
    }
  }
}

}  // namespace

bool WriteSettingsText(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = PathOf(path);
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);  // the file it points to
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  RemoveOldLeftovers(target);
  return SaveWholeFile(path, text, error);
}

}  // namespace zelmor

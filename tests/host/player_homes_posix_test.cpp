// Where a player's files go on a POSIX desktop: the data and settings folders are named whole whatever
// the environment says, so that they stay the same folders after a run has gone into its data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/player_folders.h"
#include "test_host.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) an environment variable for the test's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string before the variable changes, since the pointer from
    // getenv may not survive that. A variable that was not set leaves old_ empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      test_host::SetEnv(name, value->c_str());
    } else {
      test_host::UnsetEnv(name);
    }
  }
  // Unset and empty are different states, so a variable that did not exist before is removed
  // again, not set to "".
  ~ScopedVariable() {
    if (old_) {
      test_host::SetEnv(name_, old_->c_str());
    } else {
      test_host::UnsetEnv(name_);
    }
  }
  // A copy would restore the old value a second time, at the end of its own life.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlayerFolders, AreNamedWholeWhateverTheEnvironmentSays) {
  // The current path is absolute, so the expected folders built on it are whole names too.
  const fs::path here = fs::current_path();
  struct Case {
    const char* what;
    std::optional<std::string> home, xdgData, xdgConfig;
    fs::path data, settings;
  };
  const Case cases[] = {
      {"the XDG folders", "/home/p", "/xdg/data", "/xdg/config", "/xdg/data/zelmor", "/xdg/config/zelmor"},
      {"relative XDG folders are not used", "/home/p", "data", "config", "/home/p/.local/share/zelmor",
       "/home/p/.config/zelmor"},
      {"no HOME: the current folder", std::nullopt, std::nullopt, std::nullopt, here / ".local/share/zelmor",
       here / ".config/zelmor"},
      {"an empty HOME: the current folder", "", std::nullopt, std::nullopt, here / ".local/share/zelmor",
       here / ".config/zelmor"},
      {"a relative HOME: from the current folder", "me", std::nullopt, std::nullopt,
       here / "me/.local/share/zelmor", here / "me/.config/zelmor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three variables are set or unset for each case, so nothing from the caller's environment
    // reaches the result. They get their old values back at the end of each pass.
    const ScopedVariable home("HOME", c.home), data("XDG_DATA_HOME", c.xdgData),
        config("XDG_CONFIG_HOME", c.xdgConfig);
    EXPECT_EQ(fs::path(PlayerDataHome()), c.data);
    EXPECT_EQ(fs::path(PlayerSettingsHome()), c.settings);
  }
}

TEST(PlayerFolders, TheCurrentFolderIsShownUnderTheHomeFolderAsATilde) {
  const fs::path before = fs::current_path();
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path home = fs::temp_directory_path() / ("zelmor-home-" + std::to_string(::getpid()));
  fs::create_directories(home / ".local/share/zelmor");
  // The slash at the end is deliberate: the home folder must still be shown as "~", and a folder
  // below it with a single slash after the tilde.
  const ScopedVariable homeVariable("HOME", home.string() + "/");
  const struct {
    fs::path folder;
    std::string shown;
  } cases[] = {
      {home / ".local/share/zelmor", "~/.local/share/zelmor"},
      {home, "~"},
      {home.parent_path(), home.parent_path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string());
    fs::current_path(c.folder);
    EXPECT_EQ(CurrentFolderAsShown(), c.shown);
  }
  // The current folder belongs to the whole process, so it is put back for later tests, and before
  // the folders under it are deleted.
  fs::current_path(before);
  fs::remove_all(home);
}

}  // namespace
}  // namespace zelmor

// The settings file written by a change in the window, on POSIX systems: it keeps the player's mode and
// owner (root changing a player's file), a link stays a link (also one to a file not yet made), and what
// stopped writes left beside it goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/settings.h"
#include "test_host.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

class SettingsSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_host::ScratchFolder("zelmor-settings-save");
    ASSERT_FALSE(dir_.empty());
    ::chmod(dir_.c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Loads the file at `path`, changes the volume and saves it.
  void ChangeVolume(const fs::path& path, int volume) {
    std::string warning, error;
    SettingsFile file = LoadSettings(path.string(), warning);
    ASSERT_TRUE(warning.empty()) << warning;
    file.values.volume = volume;
    ASSERT_TRUE(SaveSettings(file, error)) << error;
  }
  fs::path dir_;
};

TEST_F(SettingsSaveTest, APlayersFileKeepsItsModeAndOwner) {
  const fs::path path = dir_ / "zelmor.conf";
  std::ofstream(path) << "volume = 20\n";
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const uid_t player = geteuid() == 0 ? 65534 : geteuid();  // root changes a player's file
  ASSERT_EQ(::chown(path.c_str(), player, static_cast<gid_t>(-1)), 0);
  ChangeVolume(path, 70);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, player);
  std::string warning;
  EXPECT_EQ(LoadSettings(path.string(), warning).values.volume, 70);
}

TEST_F(SettingsSaveTest, ALinkStaysALinkAndLeftoversGo) {
  // A link to a file not yet made: the file is made where it points.
  fs::create_directory(dir_ / "dotfiles");
  const fs::path link = dir_ / "zelmor.conf";
  fs::create_symlink(dir_ / "dotfiles" / "zelmor.conf", link);
  ChangeVolume(link, 40);
  EXPECT_TRUE(fs::is_symlink(link));
  std::string warning;
  EXPECT_EQ(LoadSettings((dir_ / "dotfiles" / "zelmor.conf").string(), warning).values.volume, 40);
  // Through the link to the file now there; the new files of stopped writes beside it go.
  std::ofstream(dir_ / "dotfiles" / "zelmor.conf.new-Ab12Cd") << "half";
  std::ofstream(dir_ / "dotfiles" / "zelmor.conf.999999999-0.new") << "half";
  ChangeVolume(link, 50);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(LoadSettings(link.string(), warning).values.volume, 50);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "dotfiles")) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace zelmor

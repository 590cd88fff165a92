// The settings file: read back as written, the player's own lines kept, and a broken or unreadable file
// survived (one warning, the defaults, the file untouched).
#include "platform/sdl/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_host.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder of its own and a settings path two folders below it. Those
// folders do not exist until Put or SaveSettings makes them, so a test that loads first meets a
// missing file.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_host::ScratchFolder("zelmor-settings");
    ASSERT_FALSE(dir_.empty());
    path_ = (dir_ / "config" / "zelmor" / "zelmor.conf").string();
  }
  void TearDown() override {
    // The error code overload keeps a missing path from throwing here, which would leave the
    // scratch folder behind.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);  // a read-only file cannot be removed on Windows
    fs::remove_all(dir_);
  }
  // Replaces the whole file, so one case leaves nothing for the next. Binary mode here and in
  // Contents keeps line ends as they are, which the byte for byte comparisons rely on.
  void Put(const std::string& text) {
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsFileTest, WrittenFromNothingAndReadBack) {
  std::string warning, error;
  SettingsFile file = LoadSettings(path_, warning);
  // A missing file is no error: it gives the defaults without a warning.
  EXPECT_TRUE(warning.empty());
  EXPECT_EQ(file.values, Settings{});
  file.values = Settings{3, true, true, true, 70, true};
  ASSERT_TRUE(SaveSettings(file, error)) << error;  // the folders are made
  const SettingsFile again = LoadSettings(path_, warning);
  EXPECT_TRUE(warning.empty()) << warning;
  EXPECT_EQ(again.values, (Settings{3, true, true, true, 70, true}));
  EXPECT_NE(Contents().find("# The sound's volume"), std::string::npos);  // each setting explained
  // The one entry is zelmor.conf itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator{}), 1)
      << "a new file was left beside it";
}

TEST_F(SettingsFileTest, AChangeKeepsThePlayersLinesAndComments) {
  std::string warning, error;
  Put("# mine\n\nvolume=20   # quiet at night\n  mute = on\n");
  SettingsFile file = LoadSettings(path_, warning);
  ASSERT_TRUE(warning.empty()) << warning;
  EXPECT_EQ(file.values.volume, 20);
  EXPECT_TRUE(file.values.mute);
  file.values.volume = 30;
  ASSERT_TRUE(SaveSettings(file, error)) << error;
  const std::string text = Contents();
  // Finding the text at position 0 means the file starts with it. Only the values are rewritten:
  // the missing spaces in "volume=20", the indent and the trailing comment stay, while "on" comes
  // back as "yes" although mute was not changed.
  EXPECT_EQ(text.rfind("# mine\n\nvolume=30   # quiet at night\n  mute = yes\n", 0), 0u) << text;
  EXPECT_NE(text.find("scale = 0\n"), std::string::npos) << text;  // the rest added after them
  EXPECT_EQ(LoadSettings(path_, warning).values.volume, 30);
}

TEST_F(SettingsFileTest, ABrokenOrUnreadableFileGivesOneWarningAndTheDefaultsAndStays) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"volume = loud\n", "line 1: \"loud\" is no value for volume"},
      {"scale = 2\nscale = 9\n", "line 2: \"9\" is no value for scale"},
      {"fullscreen = yes\nvolum = 30\n", "line 2: \"volum\" is no setting"},
      {"just words\n", "line 1: not a \"key = value\" line"},
      {"\x7f" "ELF\x01\x01\x01\x00garbage", "line 1"},
  };
  for (const auto& c : cases) {
    Put(c.text);
    std::string warning, error;
    SettingsFile file = LoadSettings(path_, warning);
    EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
    EXPECT_NE(warning.find("default settings"), std::string::npos) << warning;
    EXPECT_EQ(file.values, Settings{}) << c.text;
    file.values.fullscreen = true;  // the player toggles fullscreen: the broken file is not written
    EXPECT_FALSE(SaveSettings(file, error));
    EXPECT_EQ(Contents(), c.text);
  }
  // Too large, a folder, unreadable (only where permissions bind: not as root).
  Put(std::string(100000, '#'));
  std::string warning;
  // The text is one long comment line, so its size alone is what gets it refused.
  EXPECT_NE(LoadSettings(path_, warning).writable, true);
  EXPECT_NE(warning.find("too large"), std::string::npos) << warning;
  fs::remove(path_);
  // The file had to go first, as a folder cannot be made where a file has the name. The empty
  // folder is removed again below so that Put can write there.
  fs::create_directories(path_);
  EXPECT_FALSE(LoadSettings(path_, warning).writable);
  EXPECT_NE(warning.find("not a file"), std::string::npos) << warning;
  fs::remove(path_);
  Put("volume = 10\n");
  ::chmod(path_.c_str(), 0);
  // Where mode 0 does not stop reading, the last refusal cannot be provoked. The skip returns from
  // the test here, after the checks above have run, and TearDown still gives the owner's rights
  // back.
  if (std::ifstream(path_).good()) GTEST_SKIP() << "every file can be read here (as root, or on Windows)";
  EXPECT_FALSE(LoadSettings(path_, warning).writable);
  EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
}

}  // namespace
}  // namespace zelmor

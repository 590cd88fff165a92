// Alt+S's file: a new file under the first free name that no link holds, and nothing left where the disk
// could not take the picture whole (a file size limit, and a small full disk where root can make one in a
// mount namespace of its own).
#include "platform/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace zelmor {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zelmor-shots-" + std::string(::testing::UnitTest::GetInstance()
                                                                           ->current_test_info()
                                                                           ->name()) +
                                        "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    screen_ = std::make_unique<Machine>();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // In a child process, which may limit itself: exit 0 when the screenshot was not saved, left no file and
  // says why in its note.
  template <class Limit>
  int FailsAndLeavesNothing(Limit limit, const char* why) {
    const pid_t child = fork();
    if (child == 0) {
      if (!limit()) _exit(77);
      int number = 0;
      const Screenshot shot = SaveScreenshot(*screen_, PictureShape{}, number);
      const bool nothing = !fs::exists("zelmor-001.png") && !fs::exists(dir_ / "small" / "zelmor-001.png");
      _exit(!shot.saved && nothing && shot.note.find(why) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }
  fs::path dir_;
  std::unique_ptr<Machine> screen_;

 private:
  fs::path previous_;
};

TEST_F(ScreenshotTest, ANameTakenByALinkIsSkippedAndTheLinkNotFollowed) {
  fs::create_symlink(dir_ / "elsewhere.png", "zelmor-001.png");
  std::ofstream("zelmor-002.png") << "the player's";
  int number = 0;
  const Screenshot shot = SaveScreenshot(*screen_, PictureShape{}, number);
  EXPECT_TRUE(shot.saved) << shot.line;
  EXPECT_EQ(shot.line, "screen saved as zelmor-003.png");
  EXPECT_EQ(number, 3);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.png"));
  EXPECT_GT(fs::file_size("zelmor-003.png"), 100u);  // a whole PNG of a blank screen: about 1 KB
  EXPECT_EQ(fs::file_size("zelmor-002.png"), 12u);
}

TEST_F(ScreenshotTest, APictureTheDiskCannotTakeWholeLeavesNoFile) {
  // A file size limit below the picture's size.
  EXPECT_EQ(FailsAndLeavesNothing(
                [] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{100, 100};
                  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                },
                "File too large"),
            0);
  // A small disk, full.
  if (geteuid() != 0) GTEST_SKIP() << "a full disk of its own needs root (a tmpfs in a mount namespace)";
  fs::create_directory("small");
  const int full = FailsAndLeavesNothing(
      [this] {
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("zelmor-test", "small", "tmpfs", 0, "size=64k") != 0) {
          return false;
        }
        std::ofstream("small/filler") << std::string(64 * 1024, 'x');
        fs::current_path(dir_ / "small");
        return true;
      },
      "No space left on device");
  if (full == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(full, 0);
}

}  // namespace
}  // namespace zelmor

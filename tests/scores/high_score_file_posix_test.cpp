// The high-score file on POSIX systems: symbolic links, owners, groups and modes, devices, FIFOs and
// sockets, a save stopped at any moment by a signal, and a full disk played by a file size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "high_score_file_fixture.h"
#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"
#include "platform/dos/text_files.h"
#include "scores/high_scores.h"
#include "shell/game_state.h"
#include "reader_cases.h"

namespace zelmor {
namespace {

using namespace high_score_test;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// As `uid` with the group `gid` and the further group `member`; only root becomes another user.
void BecomeUser(uid_t uid, gid_t gid, gid_t member) {
  if (geteuid() == uid) return;
  const gid_t groups[] = {member};
  if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(99);
}

struct stat Stat(const char* name) {
  struct stat info {};
  EXPECT_EQ(::stat(name, &info), 0) << name;
  return info;
}

TEST_F(HighScoreFile, ALinkToAFileNotYetMadeMakesItWhereTheLinkPoints) {
  // A link to nowhere cannot be looked at, so it counts as missing: the default file is made through it.
  fs::create_directory("shared");
  fs::create_symlink("shared/scores.dta", "zelmrec.dta");
  LoadHighScores();
  EXPECT_TRUE(fs::is_symlink("zelmrec.dta"));
  EXPECT_EQ(FileText("shared/scores.dta"), DefaultFile());
  // Into a folder that does not exist it cannot be made, and the link stays.
  fs::remove("zelmrec.dta");
  fs::create_symlink("nowhere/zelmrec.dta", "zelmrec.dta");
  EXPECT_EXIT(RunAndEnd([] { LoadHighScores(); }), ::testing::ExitedWithCode(3), "run-time error 3");
  EXPECT_EQ(fs::read_symlink("zelmrec.dta"), "nowhere/zelmrec.dta");
}

TEST_F(HighScoreFile, ASaveReplacesTheFileButKeepsItsPermissionsAndItsLink) {
  fs::create_directory("shared");
  PutFile("shared/scores.dta", DefaultFile());
  fs::permissions("shared/scores.dta", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("shared/scores.dta", "zelmrec.dta");
  const ino_t inode = Stat("shared/scores.dta").st_ino;
  LoadHighScores();
  EnterHighScore("Ann", 300);
  SaveHighScores();
  EXPECT_NE(Stat("shared/scores.dta").st_ino, inode);  // replaced in one step
  EXPECT_TRUE(fs::is_symlink("zelmrec.dta"));
  EXPECT_EQ(FileText("shared/scores.dta").substr(0, 24), "Ann\r\n 3.0000000000E+02\r\n");
  EXPECT_EQ(fs::status("shared/scores.dta").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
}

TEST_F(HighScoreFile, AWritableFileInAFolderThatCannotBeWrittenTakesTheNewTableInPlace) {
  // A shared game folder, or a read-only disk with the file itself writable: no new file can be made
  // beside it, so the new table goes into the file itself.
  SetTable({{"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
  SaveHighScores();
  const uid_t player = geteuid() == 0 ? kNobody : geteuid();
  ASSERT_EQ(::chown("zelmrec.dta", player, static_cast<gid_t>(-1)), 0);
  const ino_t inode = Stat("zelmrec.dta").st_ino;
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(RunAndEnd([player] {
                BecomeUser(player, player, player);
                LoadHighScores();
                EnterHighScore("Cy", 5000);
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileText("zelmrec.dta"),
            TableText({{"Cy", 5000}, {"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}));
  EXPECT_EQ(Stat("zelmrec.dta").st_ino, inode);
  EXPECT_TRUE(OtherFiles().empty());
  // With no file at all, the default one cannot be made: error 5.
  fs::permissions(dir_, fs::perms::owner_all);
  fs::remove("zelmrec.dta");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  EXPECT_EXIT(RunAndEnd([] {
                WithoutWriteAccess();
                LoadHighScores();
              }),
              ::testing::ExitedWithCode(5), "run-time error 5: File access denied \\(file zelmrec.dta\\)");
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, RootReplacesAnotherUsersFileWithItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may save a file of another user's: run as root to see it";
  const struct {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } cases[] = {{1000, 100, 0640}, {1001, 1001, 0600}, {0, 0, 0444}};  // root writes a read-only file too
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    ResetHighScores();
    SaveHighScores();
    ASSERT_EQ(::chown("zelmrec.dta", c.uid, c.gid), 0);
    ASSERT_EQ(::chmod("zelmrec.dta", c.mode), 0);
    const ino_t inode = Stat("zelmrec.dta").st_ino;
    LoadHighScores();
    EnterHighScore("Root", 700);
    SaveHighScores();
    const struct stat after = Stat("zelmrec.dta");
    EXPECT_EQ(after.st_uid, c.uid);
    EXPECT_EQ(after.st_gid, c.gid);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_NE(after.st_ino, inode);  // replaced in one step
    EXPECT_EQ(FileText("zelmrec.dta").substr(0, 25), "Root\r\n 7.0000000000E+02\r\n");
    EXPECT_TRUE(OtherFiles().empty());
  }
}

TEST_F(HighScoreFile, ATableSharedByAGroupStaysItsOwnersAndWritableForTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play two users of one group: run as root to see it";
  constexpr uid_t kOwner = 1000, kOther = 1001;
  constexpr gid_t kGroup = 100;
  ASSERT_EQ(::chown(dir_.c_str(), kOwner, kGroup), 0);
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                            fs::perms::others_exec);
  SaveHighScores();
  ASSERT_EQ(::chown("zelmrec.dta", kOwner, kGroup), 0);
  ASSERT_EQ(::chmod("zelmrec.dta", 0664), 0);
  const struct {
    uid_t uid;
    gid_t gid;
    const char* name;
  } players[] = {{kOther, kOther, "Sam"}, {kOwner, kGroup, "Kim"}, {kOther, kOther, "Lee"}};
  double score = 800;
  for (const auto& p : players) {
    SCOPED_TRACE(p.name);
    EXPECT_EXIT(RunAndEnd([&p, score] {
                  BecomeUser(p.uid, p.gid, kGroup);
                  LoadHighScores();
                  EnterHighScore(p.name, score);
                  SaveHighScores();
                }),
                ::testing::ExitedWithCode(0), "");
    const struct stat after = Stat("zelmrec.dta");
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kGroup);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(FileText("zelmrec.dta").substr(0, 4), std::string(p.name) + "\r");
    score += 100;
  }
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, ADeviceAFifoOrASocketIsError5AndStaysAsItWas) {
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  // A device node of our own (the null device), so that a save that replaced it harmed no one; without the
  // right to make one, a user who cannot replace /dev/null anyway links to that.
  std::string device = "device";
  if (::mknod("device", S_IFCHR | 0666, makedev(1, 3)) != 0) {
    if (geteuid() == 0) GTEST_SKIP() << "cannot make a device node here, and root must not test on /dev/null";
    device = "/dev/null";
  }
  const auto makeSocket = [] {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "zelmrec.dta");
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(s);
  };
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to a device", [&device] { fs::create_symlink(device, "zelmrec.dta"); }},
      {"a link to a FIFO", [] { fs::create_symlink("fifo", "zelmrec.dta"); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("zelmrec.dta", 0666), 0); }},
      {"a socket", makeSocket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("zelmrec.dta");
    c.make();
    const fs::file_type kind = fs::symlink_status("zelmrec.dta").type();
    const fs::file_type target = fs::status("zelmrec.dta").type();
    // Neither reading nor writing waits for the other end of a FIFO (the alarm ends a child that hangs).
    EXPECT_EXIT(RunAndEnd([] {
                  alarm(20);
                  LoadHighScores();
                }),
                ::testing::ExitedWithCode(5), "run-time error 5: File access denied \\(file zelmrec.dta\\)");
    EXPECT_EXIT(RunAndEnd([] {
                  alarm(20);
                  ResetHighScores();
                  SaveHighScores();
                }),
                ::testing::ExitedWithCode(5), "run-time error 5");
    EXPECT_EQ(fs::symlink_status("zelmrec.dta").type(), kind);
    EXPECT_EQ(fs::status("zelmrec.dta").type(), target);
  }
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_EQ(fs::status("fifo").type(), fs::file_type::fifo);
  fs::remove("fifo");
  fs::remove("device");
  fs::remove("zelmrec.dta");
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, AGameStoppedAtAnyMomentOfASaveLeavesTheOldOrTheNewTable) {
  // A child saves one table after the other until it is killed; the name holds a whole table after every
  // kill, and the next save removes the new file a killed save left behind. Once replacing the file, once
  // writing into it (a file with a second name).
  const auto tableOf = [](int n) {
    return std::vector<Entry>{{"Run", static_cast<double>(n)}, {"Ann", 4000}, {"Bob", 3000}, {"Cy", 2000},
                              {"Di", 1000}, {"Ed", 500}, {"Flo", 100}};
  };
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "written in place" : "replaced");
    SetTable(tableOf(0));
    SaveHighScores();
    if (inPlace) fs::create_hard_link("zelmrec.dta", "second-name.dta");
    const ino_t inode = Stat("zelmrec.dta").st_ino;
    std::mt19937 random(17);
    for (int run = 0; run < 40; ++run) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int n = 1;; ++n) {
          SetTable(tableOf(n));
          RunAndEnd(SaveHighScores) ;
        }
      }
      ::usleep(static_cast<useconds_t>(random() % 3000));
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      const std::string text = FileText("zelmrec.dta");
      const Parsed parsed = Parse(text);
      ASSERT_EQ(parsed.exitCode, -1) << text;
      ASSERT_EQ(text, TableText(tableOf(static_cast<int>(parsed.entries[0].score)))) << "run " << run;
    }
    SaveHighScores();
    if (inPlace) {
      EXPECT_EQ(Stat("zelmrec.dta").st_ino, inode);
      fs::remove("second-name.dta");
    }
    EXPECT_TRUE(OtherFiles().empty());
  }
}

TEST_F(HighScoreFile, TwoGamesRecordingAtOnceKeepBothResults) {
  // This game holds the lock from its reading of the table to its save; another game recording its
  // result meanwhile waits for it, then reads the table with this game's result in it.
  SetTable({{"Ann", 4000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
  SaveHighScores();
  LockHighScores();
  LoadHighScores();
  EnterHighScore("Cy", 5000);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    RunAndEnd([] {
      LockHighScores();
      LoadHighScores();
      EnterHighScore("Bob", 3000);
      SaveHighScores();
      UnlockHighScores();
    });
  }
  SaveHighScores();
  UnlockHighScores();
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileText("zelmrec.dta"),
            TableText({{"Cy", 5000}, {"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}));
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, ANewFileDoesNotReplaceOneAnotherGameMadeMeanwhile) {
  // Two games starting at once both find no table and make the default one; a game that has already
  // saved its result into the first must not lose it to the second's defaults.
  TextFile file;
  Assign(file, "zelmrec.dta");
  Rewrite(file);
  WriteLn(file, "NoName");
  PutFile("zelmrec.dta", TableText({{"Ann", 4000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}));
  Close(file);
  EXPECT_EQ(FileText("zelmrec.dta").substr(0, 5), "Ann\r\n");
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(HighScoreFile, ASaveRemovesWhatAStoppedSaveLeftButNotWhatAnotherGameIsWriting) {
  SaveHighScores();
  const pid_t running = fork();
  if (running == 0) {
    ::pause();
    _exit(0);
  }
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string mine = "zelmrec.dta." + std::to_string(running) + "-3.new";
  PutFile("zelmrec.dta." + std::to_string(gone) + "-0.new", "NoName\r\n 0.00");
  PutFile(mine, "NoName\r\n 0.00");
  PutFile("zelmrec.dta.notes", "not a save's");
  LoadHighScores();
  SaveHighScores();
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  std::vector<std::string> others = OtherFiles();
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<std::string>{mine, "zelmrec.dta.notes"}));
}

TEST_F(HighScoreFile, AWriteThatFailsMidwayLeavesTheOldTableWhole) {
  // The disk fills up after a few lines of the new table: the old file must not have been cut short.
  SetTable({{"Ann", 4000}, {"Bob", 3000}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
  SaveHighScores();
  const std::string before = FileText("zelmrec.dta");
  EXPECT_EXIT(RunAndEnd([] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{120, 120};  // bytes a file may grow to (the report to standard error fits)
                setrlimit(RLIMIT_FSIZE, &limit);
                LoadHighScores();
                EnterHighScore(std::string(15, 'z'), 9000);
                SaveHighScores();
              }),
              ::testing::ExitedWithCode(101), "run-time error 101: Disk write error \\(file zelmrec.dta\\)");
  EXPECT_EQ(FileText("zelmrec.dta"), before);
  EXPECT_TRUE(OtherFiles().empty());
}

}  // namespace
}  // namespace zelmor

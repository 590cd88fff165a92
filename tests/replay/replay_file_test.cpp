// The recording's file: what the reader takes, what it refuses (always with the line), and that what the
// writer writes reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/replay_file.h"

namespace zelmor {
namespace {

// Both accepting tests parse this one text, so it mixes what the reader has to tolerate: CRLF and
// LF endings, a blank line, whole-line and trailing comments, and a last line without a newline.
// An edit has to keep it valid: the seed line comes before the other items and is not fixed, since
// a randomize line follows, poll counts and clocks may repeat but not go back (polls 0, 4, 4, 9),
// and the end line's 12 polls are not fewer than the last input's 9.
constexpr const char* kGood =
    "# a comment line\r\n"
    "zelmor-replay 1\r\n"
    "\n"
    "seed 7 clock   # the seed at start\n"
    "file zelmrec.dta bytes 4e6f0d0a00ff\n"
    "file other.dta missing\n"
    "file fifo.dta error 5\n"
    "file empty.dta bytes\n"
    "randomize 4000000000\n"
    "timer 65535 0\n"
    "key 0 32 0 3000000\n"
    "timer 12 345\n"
    "key 4 0 72 3500000\n"
    "break 4 2 3500000\n"
    "key 9 13 0 4000000\n"
    "end window-closed 0 12 30";

TEST(ReplayFile, ReadsEveryItem) {
  std::string error;
  const auto replay = ParseReplay(kGood, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->seed, 7u);
  EXPECT_FALSE(replay->seedFixed);
  ASSERT_EQ(replay->randomizeSeeds.size(), 1u);
  // Above 2147483647, so the value survives only if it is held unsigned; the largest seed that
  // fits 32 bits is 4294967295, and one more is refused below.
  EXPECT_EQ(replay->randomizeSeeds[0], 4000000000u);
  ASSERT_EQ(replay->timerReadings.size(), 2u);
  EXPECT_EQ(replay->timerReadings[1].count, 12);
  EXPECT_EQ(replay->timerReadings[1].ticks, 345);
  // The three key lines and the break line share one list in file order, which puts the break at
  // index 2; the timer line between the keys goes to its own list.
  ASSERT_EQ(replay->inputs.size(), 4u);
  EXPECT_EQ(replay->inputs[1].polls, 4);
  EXPECT_EQ(replay->inputs[1].key.code, 0);
  EXPECT_EQ(replay->inputs[1].key.scan, 0x48);
  EXPECT_TRUE(replay->inputs[2].isBreak);
  EXPECT_EQ(replay->inputs[2].checks, 2);
  EXPECT_EQ(replay->inputs[3].micros, 4000000);
  EXPECT_EQ(replay->endReason, EndReason::WindowClosed);
  EXPECT_EQ(replay->endPolls, 12);
  EXPECT_EQ(replay->endWaits, 30);
  ASSERT_EQ(replay->files.size(), 4u);
  EXPECT_EQ(replay->files[0].name, "zelmrec.dta");
  // The explicit length 6 is needed because the bytes 4e 6f 0d 0a 00 ff contain a zero, where a
  // plain C string would end.
  EXPECT_EQ(replay->files[0].bytes, std::string("No\r\n\0\xff", 6));
  EXPECT_EQ(replay->files[1].state, ReplayFile::State::Missing);
  EXPECT_EQ(replay->files[2].state, ReplayFile::State::Error);
  EXPECT_EQ(replay->files[2].error, 5);
  // The word bytes with nothing after it means a file that exists but is empty, which is distinct
  // from missing.
  EXPECT_EQ(replay->files[3].state, ReplayFile::State::Bytes);
  EXPECT_EQ(replay->files[3].bytes, "");
}

TEST(ReplayFile, WrittenTextReadsBackTheSame) {
  std::string error;
  const auto replay = ParseReplay(kGood, error);
  ASSERT_TRUE(replay) << error;
  const std::string text = ReplayText(*replay);
  const auto again = ParseReplay(text, error);
  ASSERT_TRUE(again) << error;
  // The texts are compared rather than kGood itself, because kGood's comments and CRLF endings are
  // not part of what was parsed.
  EXPECT_EQ(ReplayText(*again), text);
  // The key and the break have the same poll and the same clock, so only their order in the list
  // keeps them apart.
  EXPECT_NE(text.find("key 4 0 72 3500000\nbreak 4 2 3500000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("end window-closed 0 12 30\n"), std::string::npos) << text;
}

TEST(ReplayFile, RefusesMistakesNamingTheirLine) {
  const std::string head = "zelmor-replay 1\nseed 1 fixed\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "line 1: not a ZELMOR replay"},
      {"# only a comment\n", "line 2: not a ZELMOR replay"},
      {"zelmor-replay\n", "line 1: not a ZELMOR replay"},
      {"zelmor-replay 2\n", "line 1: replay format version \"2\" is not known"},
      {"zelmor-replay 1\nkey 0 32 0 0\n", "line 2: the seed line must come before \"key\""},
      {"zelmor-replay 1\nseed 1\n", "line 2: seed needs"},
      {"zelmor-replay 1\nseed 4294967296 fixed\n", "line 2: seed needs"},
      {"zelmor-replay 1\nseed 1 sometimes\n", "line 2: seed needs"},
      {head + "seed 2 fixed\n", "line 3: a second seed line"},
      {head + "randomize 5\n", "line 3: a randomize line, but the seed is fixed"},
      {head + "timer 65536 0\n", "line 3: timer: \"65536\" is not a whole number from 0 to 65535"},
      {head + "timer 1\n", "line 3: timer needs 2 numbers"},
      {head + "key 0 256 0 0\n", "line 3: key: \"256\" is not a whole number from 0 to 255"},
      {head + "key 0 -1 0 0\n", "line 3: key: \"-1\" is not a whole number"},
      {head + "key 0 32 0 0 9\n", "line 3: key needs 4 numbers"},
      {head + "key 99999999999999999999999 32 0 0\n", "line 3: key: \"99999999999999999999999\""},
      {head + "break 0 0\n", "line 3: break needs 3 numbers"},
      {head + "key 5 32 0 0\nkey 4 32 0 0\n", "line 4: the poll count goes back from 5 to 4"},
      {head + "key 5 32 0 10\nkey 5 32 0 9\n", "line 4: the clock goes back from 10 to 9"},
      {head + "press 0 32\n", "line 3: unknown item \"press\""},
      {head + "file zelmrec.dta\n", "line 3: file needs a name and"},
      {head + "file zelmrec.dta bytes 4e6\n", "line 3: file needs a name and"},
      {head + "file zelmrec.dta bytes 4E6F\n", "line 3: file needs a name and"},
      {head + "file zelmrec.dta error 0\n", "line 3: file needs a name and"},
      {head + "file zelmrec.dta missing 1\n", "line 3: file needs a name and"},
      {head + "file zelmrec.dta missing\nfile zelmrec.dta bytes\n", "line 4: a second file line for zelmrec.dta"},
      {head + "end halt 0 5\n", "line 3: end needs REASON EXIT POLLS WAITS"},
      {head + "end crash 0 5 0\n", "line 3: end: \"crash\" is not an ending"},
      {head + "end replay-mismatch 0 5 0\n", "line 3: end: \"replay-mismatch\" is not an ending"},
      {head + "key 6 32 0 0\nend halt 0 5 0\n", "line 4: the run ends after 5 polls, before its last input"},
      {head + "end halt 0 5 0\ntimer 1 1\n", "line 4: nothing may follow the end line"},
      {head + "timer 1 1\n", "line 4: the recording stops without its end line"},
      {head + "key 1 32 0 5", "line 3: the recording stops without its end line"},
      {head + "key\t1\x01 32 0 5\n", "line 3: key: \"1?\" is not a whole number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "\ngot: " << error;
  }
}

}  // namespace
}  // namespace zelmor

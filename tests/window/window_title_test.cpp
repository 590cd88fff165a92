// The window's title and its short notes.
#include "platform/sdl/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/desktop_text.h"

namespace zelmor {
namespace {

TEST(WindowTitle, ANoteStaysAFewSecondsAndTheLatestWins) {
  const std::string dash(TitleDash());
  WindowTitle title;
  EXPECT_EQ(title.Text(0), "ZELMOR");
  EXPECT_EQ(title.NoteEnds(0), -1);
  title.Note("volume 60", 1000);
  EXPECT_EQ(title.Text(1000), "ZELMOR" + dash + "volume 60");
  EXPECT_EQ(title.NoteEnds(1000), 1000 + kTitleNoteMicros);
  title.Note("volume 70", 2000000);  // a second key: its note, for its own few seconds
  EXPECT_EQ(title.Text(1000 + kTitleNoteMicros), "ZELMOR" + dash + "volume 70");
  title.SetPaused(true);
  EXPECT_EQ(title.Text(2000000), "ZELMOR (paused)" + dash + "volume 70");
  EXPECT_EQ(title.Text(2000000 + kTitleNoteMicros), "ZELMOR (paused)");
  EXPECT_EQ(title.NoteEnds(2000000 + kTitleNoteMicros), -1);
  title.SetPaused(false);
  EXPECT_EQ(title.Text(2000000 + kTitleNoteMicros), "ZELMOR");
  title.Note("picture not saved: No space left on device", 9000000);
  title.EndNote();  // the player went on
  EXPECT_EQ(title.Text(9000001), "ZELMOR");
  EXPECT_EQ(title.NoteEnds(9000001), -1);
}

}  // namespace
}  // namespace zelmor

/*
 * Gives the life tests a simulated clock and a field laid by hand, then lets them compare what was
 * recorded. Time moves only when the program waits: WaitUntil and WaitForKey jump the clock
 * forward, hand over the keys that have come due, and WaitUntil also notes the wait for later
 * checks. NewCase must come before a test sets its hooks or lays a cut, since it resets the
 * machine, the game state and the clock.
 */
#include "lives_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gfx/frames.h"
#include "platform/graphics/graph.h"
#include "platform/pc/keyboard.h"
#include "platform/dos/program_end.h"
#include "play/movement.h"
#include "shell/game_state.h"

namespace zelmor::lives_test {

void StageClock::WaitUntil(int64_t deadline) {
  // A deadline already reached leaves no entry in waits, so a wait of zero length is invisible to
  // the tests.
  if (deadline <= now) return;
  if (deadline > untilMicros) EndRun(EndReason::TimeLimit);
  const Wait wait{now, deadline - now};
  now = deadline;
  Deliver();
  // Noted before the hook runs, so within onWait the last entry of waits is the wait just ended.
  waits.push_back(wait);
  if (onWait) onWait(wait);
}

void StageClock::Reset() {
  now = 0;
  untilMicros = 120'000'000;
  waits.clear();
  onWait = nullptr;
  onPoll = nullptr;
  keys.clear();
  nextKey = 0;
}

void StageClock::PollInput() {
  if (onPoll) onPoll();
  Deliver();
}

// Keys go strictly in list order: one that is not yet due, or that PushKeystroke returns false
// for, holds back those behind it until the next call.
void StageClock::Deliver() {
  while (nextKey < keys.size() && now >= keys[nextKey].atMicros && PushKeystroke(keys[nextKey].key)) ++nextKey;
}

void StageClock::WaitForKey() {
  if (nextKey == keys.size()) EndRun(EndReason::KeysExhausted);
  // The max keeps the clock from running backwards for an overdue key. This jump is not noted in
  // waits.
  now = std::max(now, keys[nextKey].atMicros);
  Deliver();
}

// Tones of 580 and 520 Hz, 40 ms each, from 0 give edges at 0 (580), 40000 (520) and 80000 (0).
std::vector<SpeakerEdge> ToneEdges(int64_t startMicros, const std::vector<Tone>& tones) {
  std::vector<SpeakerEdge> edges;
  int64_t at = startMicros;
  for (const Tone& tone : tones) {
    edges.push_back({at, tone.hz});
    at += tone.ms * 1000;
  }
  if (!tones.empty()) edges.push_back({at, 0});
  return edges;
}

void ExpectTimeline(const std::vector<SpeakerEdge>& expected) {
  const std::vector<SpeakerEdge>& timeline = TheMachine().speakerTimeline;
  ASSERT_EQ(timeline.size(), expected.size());
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    EXPECT_EQ(timeline[i].micros, expected[i].micros) << "edge " << i;
    EXPECT_EQ(timeline[i].hz, expected[i].hz) << "edge " << i;
  }
}

std::vector<int64_t> WaitsMs(const std::vector<Wait>& waits) {
  std::vector<int64_t> ms;
  for (const Wait& w : waits) ms.push_back(w.micros / 1000);
  return ms;
}

int CountColour(const Frame& frame, Box box, int colour) {
  int count = 0;
  for (int y = std::max(box.y0, 0); y <= std::min(box.y1, kScreenHeight - 1); ++y) {
    for (int x = std::max(box.x0, 0); x <= std::min(box.x1, kScreenWidth - 1); ++x) {
      count += frame[y * kScreenWidth + x] == colour ? 1 : 0;
    }
  }
  return count;
}

Frame TakeFrame() {
  const Machine& m = TheMachine();
  return Frame(m.framebuffer, m.framebuffer + kScreenWidth * kScreenHeight);
}

namespace {

int Differences(const Frame& a, const Frame& b, Box box, bool inside) {
  int differences = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (box.Holds(x, y) != inside) continue;
      const int i = y * kScreenWidth + x;
      // Only the first five are reported, but the count goes on.
      if (a[i] != b[i] && ++differences <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{b[i]} << ", was " << int{a[i]};
      }
    }
  }
  return differences;
}

}  // namespace

int CountDifferences(const Frame& before, const Frame& after, Box skipped) {
  return Differences(before, after, skipped, false);
}

int CountDifferencesInside(const Frame& before, const Frame& after, Box only) {
  return Differences(before, after, only, true);
}

void LivesTest::SetUp() {
  ShellTest::SetUp();
  InstallBackend(&clock_);
}

void LivesTest::NewCase(int16_t lives) {
  ResetMachine();
  ResetGameState();
  clock_.Reset();
  Game.lives = lives;
  Game.livesText = std::to_string(lives);
  StartGame();
}

void LivesTest::StartGame() {
  Game.CalibrationFactor = 1;
  Game.level = 1;
  Game.PlayerName = "Ann";
  Game.speedText = "5";
  Game.tickDelay = 5;
  Game.colorAhead = Blue;
  SetGraphMode(VGAMed);
  DrawPlayfieldFrame();
  DrawStatusBar();
  ResetMarker();
  // Drops whatever the drawing above recorded. The clock itself is not rewound, so tone times are
  // measured from its current value.
  TheMachine().speakerTimeline.clear();
  clock_.waits.clear();
}

// Overwrites the screen, livesText, the waits and the speaker timeline, so check those first.
Frame LivesTest::NewGameFrame(const char* lives) {
  Game.livesText = lives;
  StartGame();
  return TakeFrame();
}

void LivesTest::BlueLine(int x1, int y1, int x2, int y2) {
  // Copying makes the line blue whatever lies beneath; XOR would turn blue on blue black.
  SetWriteMode(CopyPut);
  SetColor(Blue);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(x1, y1, x2, y2);
  SetWriteMode(XORPut);
}

void LivesTest::Run(int dx, int dy, int steps) {
  TurnMarker(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
  for (int i = 0; i < steps; ++i) {
    SetWriteMode(XORPut);
    StepMarker();
  }
}

void LivesTest::LineSegment(int x1, int y1, int x2, int y2, int colour) {
  // Counted up first, so the first segment goes into slot 1.
  Game.historyCount = static_cast<int16_t>(Game.historyCount + 1);
  const int i = Game.historyCount;
  Game.historyX1[i] = static_cast<int16_t>(x1);
  Game.historyY1[i] = static_cast<int16_t>(y1);
  Game.historyX2[i] = static_cast<int16_t>(x2);
  Game.historyY2[i] = static_cast<int16_t>(y2);
  Game.historyColor[i] = static_cast<int16_t>(colour);
  SetLineStyle(SolidLn, 0, 2);
  SetWriteMode(XORPut);
  SetColor(colour);
  Line(x1, y1, x2, y2);
}

}  // namespace zelmor::lives_test

/*
 * Registers the linked driver and fonts, enters graphics mode and then fills in the start-up
 * values of Game. Registration comes before InitGraph, and a negative result from any of it ends
 * the program through GraphicsFailed.
 */
#include "gfx/graphics_startup.h"

#include "platform/pc/console.h"
#include "platform/graphics/graph.h"
#include "platform/dos/program_end.h"
#include "play/bouncing_line.h"
#include "shell/game_state.h"
#include "timer/interval_timer.h"

namespace zelmor {

namespace {

[[noreturn]] void GraphicsFailed() {
  // Text mode comes back first so that the message lands on the text screen; the exit code is 0
  // even here.
  RestoreCrtMode();
  WriteLn("Graphics error");
  Halt(0);
}

}  // namespace

void InitGraphics() {
  // The driver and the fonts are linked into the program; no file is read.
  if (RegisterBGIdriver(&EgaVgaDriver) < 0) GraphicsFailed();
  if (RegisterBGIfont(&GothicFontData) < 0) GraphicsFailed();
  if (RegisterBGIfont(&SansSerifFontData) < 0) GraphicsFailed();
  if (RegisterBGIfont(&SmallFontData) < 0) GraphicsFailed();
  if (RegisterBGIfont(&TriplexFontData) < 0) GraphicsFailed();

  int driver = VGA;
  Game.graphMode = VGAMed;
  int mode = Game.graphMode;
  InitGraph(driver, mode, "");
  // InitGraph takes the mode by reference, so the value it leaves is the one kept for later
  // SetGraphMode calls.
  Game.graphMode = static_cast<int16_t>(mode);

  SetViewPort(0, 0, GetMaxX(), GetMaxY(), false);
  ClearViewPort();
  Randomize();

  Game.historyCount = 0;
  Game.lineColor = 0;
  Game.stepsOnRed = 0;
  Game.trailCount = 0;
  Game.hitFlag = false;
  // Reads playerX and playerY, which must be set before this call: playerX 100 gives prevX 96.
  Game.prevX = static_cast<int16_t>(Game.playerX - 4);
  Game.prevY = Game.playerY;
  Game.level = 1;
  Game.HighScore = 0;
  Game.LevelBaseScore = 0;
  Game.PercentCleared = 0;
  Game.probeCount = 0;
  Game.nextProbeStep = 1;
  Game.CalibrationFactor = 1;
  Game.hitX = 0;
  Game.hitY = 0;

  NewLineVelocities();

  // The stopwatch's overhead, measured once more now that the device is up.
  TimerReset();
  TimerStart();
  TimerStop();

  if (driver < 0) GraphicsFailed();
}

}  // namespace zelmor

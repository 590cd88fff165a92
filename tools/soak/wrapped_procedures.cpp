// The game procedures the checks hang on, wrapped by the linker (--wrap, see CMakeLists.txt): each wrapper
// notes where the program is, checks what is due, and calls the real procedure. The game's code is not
// touched.
#include "invariants.h"
#include "report.h"
#include "run_state.h"
#include "shell/game_state.h"

extern "C" {
void __real__ZN6zelmor11CaptureAreaEv();
void __real__ZN6zelmor8LoseLifeEv();
void __real__ZN6zelmor11ResetMarkerEv();
void __real__ZN6zelmor13EndOfGameMenuEv();
void __real__ZN6zelmor12SignInDialogEv();
void __real__ZN6zelmor13CompleteLevelEv();
void __real__ZN6zelmor8TickLineEv();
void __real__ZN6zelmor18ShowFarewellScreenEv();
void __real__ZN6zelmor14ShowHighScoresEv();
void __real__ZN6zelmor14SaveHighScoresEv();
}

using zelmor::soak::gFigures;
using zelmor::soak::gRun;

extern "C" {

void __wrap__ZN6zelmor11CaptureAreaEv() {
  zelmor::soak::BeforeCapture();
  __real__ZN6zelmor11CaptureAreaEv();
  zelmor::soak::AfterCapture();
}

void __wrap__ZN6zelmor8LoseLifeEv() {
  const bool outer = gRun.lossPending;
  zelmor::soak::BeforeLifeLoss();
  gRun.lossPending = true;
  __real__ZN6zelmor8LoseLifeEv();
  gRun.lossPending = outer;
}

// The loss has cleared the field and counted the life; the marker comes back next (or the menu opens).
void __wrap__ZN6zelmor11ResetMarkerEv() {
  if (gRun.lossPending) {
    gRun.lossPending = false;
    zelmor::soak::AfterLifeLoss();
  }
  zelmor::soak::KeepField();  // no cut, no line, no marker: the field as the next cut finds it
  __real__ZN6zelmor11ResetMarkerEv();
}

void __wrap__ZN6zelmor13EndOfGameMenuEv() {
  if (gRun.lossPending) {
    gRun.lossPending = false;
    zelmor::soak::AfterLifeLoss();
  }
  gRun.inEndMenu = true;
  __real__ZN6zelmor13EndOfGameMenuEv();
  gRun.inEndMenu = false;
  ++gFigures.games;  // Y or R: a new game
  gRun.level = 1;
  gRun.levelPercent = 0;
  gRun.fieldMarked = false;
}

void __wrap__ZN6zelmor12SignInDialogEv() {
  gRun.inSignIn = true;
  __real__ZN6zelmor12SignInDialogEv();
  gRun.inSignIn = false;
  gRun.fieldMarked = false;
  if (!gRun.inEndMenu) ++gFigures.games;  // from the title menu (R in the end menu is counted there)
}

void __wrap__ZN6zelmor13CompleteLevelEv() {
  gRun.inLevelPanel = true;
  const zelmor::soak::LevelStart before = zelmor::soak::BeforeLevelEnd();
  __real__ZN6zelmor13CompleteLevelEv();  // level 10 ends the program in it
  gRun.inLevelPanel = false;
  ++gFigures.levels;
  zelmor::soak::AfterLevelEnd(before);
  zelmor::soak::Cover("level-" + std::to_string(gRun.level) + "-completed");
  gRun.level = zelmor::Game.level;
  gRun.levelPercent = 0;
  gRun.fieldMarked = false;
}

void __wrap__ZN6zelmor8TickLineEv() {
  ++gFigures.ticks;
  zelmor::soak::NoteCountedStep();
  __real__ZN6zelmor8TickLineEv();
}

void __wrap__ZN6zelmor18ShowFarewellScreenEv() {
  gRun.inFarewell = true;
  __real__ZN6zelmor18ShowFarewellScreenEv();
}

void __wrap__ZN6zelmor14ShowHighScoresEv() {
  if (gRun.inEndMenu && zelmor::Game.LastKey == 'S') zelmor::soak::Cover("menu-S");
  __real__ZN6zelmor14ShowHighScoresEv();
}

void __wrap__ZN6zelmor14SaveHighScoresEv() {
  __real__ZN6zelmor14SaveHighScoresEv();
  zelmor::soak::Cover("high-scores-saved");
}

}  // extern "C"


// The run-time's endings: Ctrl-Break at the next console output or key read, and run-time errors.
#include <string>

#include "console_fixture.h"
#include "platform/pc/console.h"

namespace zelmor::testing {
namespace {

using Endings = ConsoleTest;

// Each case puts one console call behind a pending break and checks that the call ends the program
// before doing its own work.
TEST_F(Endings, CtrlBreakEndsAtTheNextOutputOrKeyRead) {
  struct Case {
    const char* name;
    void (*trigger)();
  };
  const Case cases[] = {
      {"Write", [] { Write("never shown"); }},
      {"WriteLn", [] { WriteLn("never shown"); }},
      {"ClrScr", [] { ClrScr(); }},
      {"ReadKey", [] { ReadKey(); }},
      {"ReadLn", [] { ReadLn(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so the screen, the keys and the break of the
    // previous case are cleared here.
    ResetMachine();
    TextMode(CO80);
    GotoXY(10, 4);
    Write("before");
    PushKeystroke({'a', 0});
    PushKeystroke({0, ScanDown});
    ReadKey();
    ReadKey();  // leaves the scan code of Down owed
    PressCtrlBreak();
    // Typed after the break, so emptying the buffer only at the press would leave this key counted
    // in keyCount below.
    PushKeystroke({'b', 0});

    EXPECT_TRUE(KeyPressed());  // so that a polling loop reaches its ReadKey
    const ProgramEnd end = Ending(c.trigger);
    EXPECT_EQ(end.reason, EndReason::Halt);
    EXPECT_EQ(end.exitCode, 255);
    // "before" fills columns 10 to 15, hence the nine blanks, and ^C follows at the cursor. The
    // ClrScr case expects the same row, so the break must come before the clearing.
    EXPECT_EQ(RowText(4), Row("         before^C"));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 5);
    EXPECT_EQ(machine().keyCount, 0);
    EXPECT_EQ(machine().pendingScan, -1);
  }
}

// The third ReadKey finds no key left, and the wait moves the clock to the break at 400000. A
// clock at 900000 would mean that the wait had gone on to the "c". Script entries must be added in
// time order, as the backend looks only at the front one.
TEST_F(Endings, CtrlBreakWhileWaitingForAKeyEndsTheWait) {
  backend.Type("ab");
  backend.Break(400000);
  backend.Type("c", 900000);
  const ProgramEnd end = Ending([] {
    ReadKey();
    ReadKey();
    ReadKey();
  });
  EXPECT_EQ(end.exitCode, 255);
  EXPECT_EQ(backend.now, 400000);
  EXPECT_EQ(RowText(1), Row("^C"));
}

TEST_F(Endings, ConsoleCallsThatShowNothingLeaveABreakPending) {
  PressCtrlBreak();
  GotoXY(5, 5);
  TextColor(Yellow);
  Delay(10);
  // No key was typed, so the break alone makes this true.
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(machine().breakPending);
  EXPECT_EQ(RowText(5), Row(""));
}

TEST_F(Endings, RunErrorReportsItsNumberAndEndsWithIt) {
  GotoXY(30, 12);
  Write("half a line");
  PressCtrlBreak();  // the error ends the program, not the break
  ::testing::internal::CaptureStderr();
  const ProgramEnd end = Ending([] { RunError(106, "zelmrec.dta"); });
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(end.reason, EndReason::Halt);
  EXPECT_EQ(end.exitCode, 106);
  EXPECT_EQ(report, "zelmor: run-time error 106: Invalid numeric format (file zelmrec.dta)\n");
  // The report starts on a line of its own.
  EXPECT_EQ(RowText(12).substr(29), Row("half a line").substr(0, 51));
  EXPECT_EQ(RowText(13), Row("Run-time error 106: Invalid numeric format (file zelmrec.dta)"));
  EXPECT_EQ(WhereY(), 14);
}

TEST_F(Endings, RunErrorInGraphicsModeShowsTheTextScreen) {
  machine().mode = DisplayMode::Graphics;
  GotoXY(30, 12);
  // Leaves text in the buffer, so that the blank row 12 below shows that the switch back to text
  // mode cleared it.
  Write("the old text screen");
  ::testing::internal::CaptureStderr();
  const ProgramEnd end = Ending([] { RunError(5, "zelmrec.dta"); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(end.exitCode, 5);
  EXPECT_EQ(machine().mode, DisplayMode::Text);
  EXPECT_EQ(RowText(1), Row("Run-time error 5: File access denied (file zelmrec.dta)"));
  EXPECT_EQ(RowText(12), Row(""));
}

TEST_F(Endings, RunErrorWithoutAFileNamesNone) {
  ::testing::internal::CaptureStderr();
  const ProgramEnd end = Ending([] { RunError(200); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zelmor: run-time error 200: Division by zero\n");
  EXPECT_EQ(end.exitCode, 200);
  EXPECT_EQ(RowText(1), Row("Run-time error 200: Division by zero"));
}

TEST_F(Endings, EveryErrorNumberOfTheRunTimeHasItsMeaning) {
  const int known[] = {2,   3,   4,   5,   6,   12,  15,  16,  17,  100, 101, 102, 103, 104, 105, 106,
                       150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 200, 201, 202,
                       203, 204, 205, 206, 207};
  for (const int code : known) EXPECT_NE(RunErrorMeaning(code), "Unknown error") << code;
  EXPECT_EQ(RunErrorMeaning(2), "File not found");
  EXPECT_EQ(RunErrorMeaning(5), "File access denied");
  // 1 and 208 lie just outside the list's lowest and highest numbers, 2 and 207.
  EXPECT_EQ(RunErrorMeaning(1), "Unknown error");
  EXPECT_EQ(RunErrorMeaning(208), "Unknown error");
}

}  // namespace
}  // namespace zelmor::testing

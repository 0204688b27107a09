// StartProgram and the fatal path inside the test's own process, where the
// program-wide state and the exit routine can be read directly.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "app/base/ExitRoutine.h"
#include "app/framework/Framework_win.h"
#include "app/state/ProgramState.h"
#include "app/StartProgram_win.h"
#include "tests/wine/support/ChildProcess.h"

namespace {

// Runs StartProgram in this process and the fatal path in a child of it. The first test has a
// one-shot timer fill CreditLines and close the main window, then checks that the globals outlive
// the loop and that only the first ShutDownFramework clears them. The second test starts this
// executable again with kFatalChild, answers the child's error box, then checks the exit code and
// whether kMarker was written.
const char kFatalChild[] = "--fatal-child";
const char kMarker[] = "exit-routine-ran.txt";

// A thread timer (null window) runs only when this thread's message loop dispatches it, so it
// fires inside StartProgram; killing it first keeps it to one firing.
void CALLBACK CloseMainWindowSoon(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    CreditLines = TextArray({"a", "b", "c"});
    PostMessageA(FindWindowA("VellumarWindow", "Vellumar"), WM_CLOSE, 0, 0);
}

TEST(StartProgram, ReturnsZeroAndReleasesTheGlobalsOnceAtTermination) {
    SetTimer(nullptr, 0, 300, CloseMainWindowSoon);
    EXPECT_EQ(StartProgram(), 0);
    EXPECT_EQ(CreditLines.Count(), 3) << "the loop has ended, termination has not begun";
    EXPECT_EQ(FindWindowA("VellumarWindow", "Vellumar"), nullptr);
    ShutDownFramework();
    EXPECT_EQ(CreditLines.Count(), 0) << "ReleaseGlobals ran at termination";
    CreditLines = TextArray({"left"});
    ShutDownFramework();
    EXPECT_EQ(CreditLines.Count(), 1) << "and only once";
}

// Only the file's existence matters: the parent reads its attributes to tell whether the exit
// routine ran.
void WriteMarker() {
    HANDLE file = CreateFileA(kMarker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
}

// The fatal path in a child of this test: an out-of-bounds element.
int RunFatalChild() {
    StartFramework();
    RegisterExitRoutine(WriteMarker);
    (void)TextArray().At(1);
    RunExitRoutine();
    return 0;
}

TEST(FatalError, ShowsAnUnownedErrorBoxThenExitsWithMinusOneWithoutTheExitRoutine) {
    DeleteFileA(kMarker);
    ChildProcess child(kFatalChild);
    ASSERT_TRUE(child.Started());
    const HWND box = WaitForErrorBox(child.Id());
    EXPECT_NE(box, nullptr) << "no error box";
    if (box) {
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        EXPECT_TRUE(BoxSays(box, "TextArray index 1")) << "the box says what went wrong";
        EXPECT_EQ(child.WaitForExit(300), STILL_ACTIVE) << "the process waits for the box";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(child.WaitForExit(10000), static_cast<DWORD>(-1));
    EXPECT_EQ(GetFileAttributesA(kMarker), INVALID_FILE_ATTRIBUTES) << "the exit routine must not run";
}

}  // namespace

int main(int argc, char** argv) {
    // With exactly kFatalChild as its only argument, the process is the child, skips gtest and
    // exits with RunFatalChild's result.
    if (argc == 2 && std::strcmp(argv[1], kFatalChild) == 0) return RunFatalChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// AboutWindow inside the test's own process, where the program-wide state
// can be read directly.
#include <windows.h>

#include <gtest/gtest.h>

#include "about/AboutWindow_win.h"
#include "app/framework/Framework_win.h"
#include "app/state/ProgramState.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts the windows that EnumThreadWindows reports for the calling thread, where this test
// creates AboutWindow.
int ThreadWindowCount() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Builds AboutWindow from its layout and destroys it at once, going through creation and
// destruction without a message loop.
void OpenAndCloseAbout() {
    Window* about = CreateFromLayout(AboutWindowLayout());
    ASSERT_NE(about, nullptr);
    DestroyWindow(about->Handle());
}

TEST(AboutWindow, EachOpeningReplacesTheLinesAndLeavesNoWindowBehind) {
    StartFramework();
    OpenAndCloseAbout();
    // The baseline is taken after one opening, so anything created once and kept is not counted as
    // left behind.
    const int windows = ThreadWindowCount();
    for (int i = 0; i < 50; ++i) {
        // Overwrites the program-wide lines before each opening; the opening must set its own
        // three lines again.
        CreditLines = TextArray({"replaced"});
        OpenAndCloseAbout();
        EXPECT_EQ(CreditLines.Count(), 3) << "opening " << i << " keeps its own lines";
    }
    EXPECT_EQ(ThreadWindowCount(), windows);
}

}  // namespace

// vellumar.exe on a desktop of its own with the test's windows: what it must
// list is written out whole, each entry with its window's handle.

#include <gtest/gtest.h>

#include <limits>

#include "tests/wine/support/OwnDesktop.h"
#include "tests/wine/support/RemoteList.h"

namespace {

TEST(WindowListEndToEnd, RefreshListsTitledVisibleWindowsButTheLowest) {
    RunOnDesktopOfItsOwn([] {
        // Each window is made on top of those before it, shown without
        // being activated so that the order stays as made.
        WindowOnThread lowest{"最底下的窗口"};
        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        const MainWindowControls controls = ControlsOf(app);
        ASSERT_TRUE(controls.list && controls.refresh);
        const HWND chinese = lowest.Add("透明度测试窗口");
        const HWND blanks = lowest.Add("  ");
        const HWND untitled = lowest.Add("");
        TestWindow hidden{"隐藏的窗口", WS_POPUP | WS_BORDER};
        const HWND twinA = lowest.Add("同名窗口");
        const HWND twinB = lowest.Add("同名窗口");
        ASSERT_TRUE(StandInOrder({twinB, twinA, untitled, blanks, chinese, app.MainWindow(), lowest.hwnd()}));
        const std::vector<ListEntry> expected = {
            {"Vellumar", HandleOfWindow(app.MainWindow())},  // it lists itself
            {"透明度测试窗口", HandleOfWindow(chinese)},
            {"  ", HandleOfWindow(blanks)},
            {"同名窗口", HandleOfWindow(twinA)},
            {"同名窗口", HandleOfWindow(twinB)},
        };
        // Twice, with an entry selected in between: a refresh replaces the
        // list rather than adding to it, and drops the selection.
        ASSERT_TRUE(ClickRefreshAndWait(controls));
        EXPECT_EQ(RemoteListEntries(controls.list), expected);
        ASSERT_EQ(SendMessageA(controls.list, LB_SETCURSEL, 1, 0), 1);
        ASSERT_TRUE(ClickRefreshAndWait(controls));
        EXPECT_EQ(RemoteListEntries(controls.list), expected);
        EXPECT_EQ(SendMessageA(controls.list, LB_GETCURSEL, 0, 0), LB_ERR) << "no selection after a refresh";
    });
}

// Answers the length, then sits on the text request until TextReleased is set.
HANDLE TextReleased = CreateEventA(nullptr, TRUE, FALSE, nullptr);
LRESULT CALLBACK StallingTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETTEXT) WaitForSingleObject(TextReleased, INFINITE);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Text requests stall while this lives.
struct StallingText {
    StallingText() { ResetEvent(TextReleased); }
    ~StallingText() { SetEvent(TextReleased); }
};

TEST(WindowListEndToEnd, WindowsThatStopAnsweringAreLeftOutAndVellumarGoesOn) {
    RunOnDesktopOfItsOwn([] {
        // On threads of their own, each made on top of the one before:
        // the two that never answer stand above the two that do.
        WindowOnThread lowest{"最底下的窗口"};
        WindowOnThread answering{"一直回答的窗口"};
        WindowOnThread slow{"回答很慢的窗口", SlowTitleProc};
        WindowOnThread stalling{"只回答长度的窗口", StallingTextProc};
        StallingText stallingText;
        WindowOnThread frozen{"不再回答的窗口"};
        frozen.Freeze();
        ASSERT_TRUE(StandInOrder({frozen.hwnd(), stalling.hwnd(), slow.hwnd(), answering.hwnd(), lowest.hwnd()}));

        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        const MainWindowControls controls = ControlsOf(app);
        ASSERT_TRUE(controls.list && controls.refresh);
        ASSERT_TRUE(StandInOrder(
            {app.MainWindow(), frozen.hwnd(), stalling.hwnd(), slow.hwnd(), answering.hwnd(), lowest.hwnd()}));
        // The list it made when it started; a slow answer within the bound
        // is listed.
        const ListEntry vellumar{"Vellumar", HandleOfWindow(app.MainWindow())};
        std::vector<ListEntry> expected = {
            {"一直回答的窗口", answering.handle()},
            {"回答很慢的窗口", slow.handle()},
            vellumar,
        };
        std::vector<ListEntry> entries;
        EXPECT_TRUE(WaitAnswering([&] { return (entries = RemoteListEntries(controls.list)) == expected; }, 30000))
            << entries.size() << " entries";

        // Only the message loop handles a posted click: a refresh that ends
        // with the new window listed shows the loop is running again.
        WindowOnThread later{"后来的窗口"};
        ASSERT_TRUE(StandInOrder({later.hwnd(), app.MainWindow(), frozen.hwnd(), stalling.hwnd(), slow.hwnd(),
                                  answering.hwnd(), lowest.hwnd()}));
        ASSERT_TRUE(ClickRefreshAndWait(controls));
        expected.push_back({"后来的窗口", later.handle()});
        EXPECT_EQ(RemoteListEntries(controls.list), expected);
    });
}

// Claims a title longer than any string can hold, as a faulty program may.
LRESULT CALLBACK EnormousTitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETTEXTLENGTH) return std::numeric_limits<LRESULT>::max();
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(WindowListEndToEnd, AWindowClaimingAnEnormousTitleIsLeftOutAndVellumarGoesOn) {
    RunOnDesktopOfItsOwn([] {
        WindowOnThread lowest{"最底下的窗口"};
        WindowOnThread below{"下面的窗口"};
        WindowOnThread enormous{"声称标题极长的窗口", EnormousTitleProc};
        WindowOnThread above{"上面的窗口"};
        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        const MainWindowControls controls = ControlsOf(app);
        ASSERT_TRUE(controls.list && controls.refresh);
        ASSERT_TRUE(StandInOrder({app.MainWindow(), above.hwnd(), enormous.hwnd(), below.hwnd(), lowest.hwnd()}));
        const std::vector<ListEntry> expected = {
            {"下面的窗口", below.handle()},
            {"上面的窗口", above.handle()},
            {"Vellumar", HandleOfWindow(app.MainWindow())},
        };
        // Twice: the program that refreshed once is still there to refresh again.
        for (int refresh = 1; refresh <= 2; ++refresh) {
            ASSERT_TRUE(ClickRefreshAndWait(controls)) << "refresh " << refresh;
            EXPECT_EQ(RemoteListEntries(controls.list), expected) << "refresh " << refresh;
        }
        EXPECT_TRUE(app.Running());
    });
}

}  // namespace

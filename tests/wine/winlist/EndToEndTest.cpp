#include <gtest/gtest.h>

#include <algorithm>

#include "tests/wine/winlist/RemoteList_win.h"

namespace {

const DWORD kShown = WS_POPUP | WS_BORDER | WS_VISIBLE;

TEST(WindowListEndToEnd, RefreshListsTheDesktopAndVellumarItself) {
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    // Below everything, so that the entry a refresh drops is this one.
    TestWindow lowest{"最底下的窗口", kShown};
    SetWindowPos(lowest.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages();
    const MainWindowControls controls = ControlsOf(app);
    ASSERT_TRUE(controls.list && controls.refresh);

    TestWindow chinese{"透明度测试窗口", kShown};
    TestWindow blanks{"  ", kShown};
    TestWindow untitled{"", kShown};
    TestWindow hidden{"隐藏的窗口", WS_POPUP | WS_BORDER};
    TestWindow twinA{"同名窗口", kShown};
    TestWindow twinB{"同名窗口", kShown};
    std::vector<HWND> snapshot;
    ASSERT_TRUE(RefreshAndSnapshot(controls, snapshot));
    const std::vector<ListEntry> entries = RemoteListEntries(controls.list);
    EXPECT_EQ(entries, ExpectedListing(snapshot));

    const auto listed = [&](HWND hwnd) {
        const auto handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd));
        return std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) { return e.value == handle; });
    };
    EXPECT_TRUE(listed(app.MainWindow())) << "Vellumar lists itself";
    for (const TestWindow* w : {&chinese, &blanks, &twinA, &twinB}) EXPECT_TRUE(listed(w->hwnd()));
    EXPECT_FALSE(listed(untitled.hwnd()));
    EXPECT_FALSE(listed(hidden.hwnd()));
    EXPECT_EQ(SendMessageA(controls.list, LB_GETCURSEL, 0, 0), LB_ERR) << "no selection after a refresh";
}

// The listing rule on a snapshot, leaving out the windows that cannot be
// asked for their titles without waiting on them forever.
std::vector<ListEntry> ExpectedListingWithout(std::vector<HWND> snapshot, std::initializer_list<HWND> answerless) {
    for (HWND hwnd : answerless) snapshot.erase(std::remove(snapshot.begin(), snapshot.end(), hwnd), snapshot.end());
    return ExpectedListing(snapshot);
}

// Answers the length, then sits on the text request until TextReleased is set.
HANDLE TextReleased = CreateEventA(nullptr, TRUE, FALSE, nullptr);
LRESULT CALLBACK StallingTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETTEXT) WaitForSingleObject(TextReleased, INFINITE);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct ReleaseTextOnExit {
    ~ReleaseTextOnExit() { SetEvent(TextReleased); }
};

bool Listed(const std::vector<ListEntry>& entries, HWND hwnd) {
    const auto handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd));
    return std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) { return e.value == handle; });
}

TEST(WindowListEndToEnd, WindowsThatStopAnsweringAreLeftOutAndVellumarGoesOn) {
    // On threads of their own: the Z order Vellumar's start leaves them in.
    WindowOnThread lowest{"最底下的窗口"};
    SetWindowPos(lowest.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    WindowOnThread answering{"一直回答的窗口"};
    WindowOnThread slow{"回答很慢的窗口", SlowTitleProc};
    WindowOnThread stalling{"只回答长度的窗口", StallingTextProc};
    ReleaseTextOnExit releaseStalling;
    WindowOnThread frozen{"不再回答的窗口"};
    frozen.Freeze();

    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    const MainWindowControls controls = ControlsOf(app);
    ASSERT_TRUE(controls.list && controls.refresh);
    std::vector<HWND> snapshot = TopLevelWindows();
    const auto frozenAt = std::find(snapshot.begin(), snapshot.end(), frozen.hwnd());
    ASSERT_LT(frozenAt, std::find(snapshot.begin(), snapshot.end(), answering.hwnd())) << "the frozen window stands above";
    ASSERT_LT(frozenAt, std::find(snapshot.begin(), snapshot.end(), slow.hwnd()));
    // The list it made when it started.
    std::vector<ListEntry> entries;
    EXPECT_TRUE(WaitAnswering([&] {
        entries = RemoteListEntries(controls.list);
        return entries == ExpectedListingWithout(snapshot, {frozen.hwnd(), stalling.hwnd()});
    }, 30000)) << entries.size() << " entries";
    EXPECT_TRUE(Listed(entries, answering.hwnd()));
    EXPECT_TRUE(Listed(entries, slow.hwnd())) << "a slow answer within the bound is listed";
    EXPECT_FALSE(Listed(entries, frozen.hwnd()));
    EXPECT_FALSE(Listed(entries, stalling.hwnd()));

    // Only the message loop handles a posted click: a refresh that ends with
    // the new window listed shows the loop is running again.
    WindowOnThread later{"后来的窗口"};
    ASSERT_TRUE(RefreshAndSnapshot(controls, snapshot));
    entries = RemoteListEntries(controls.list);
    EXPECT_EQ(entries, ExpectedListingWithout(snapshot, {frozen.hwnd(), stalling.hwnd()}));
    EXPECT_TRUE(Listed(entries, later.hwnd()));
    EXPECT_FALSE(Listed(entries, frozen.hwnd()));
}

}  // namespace

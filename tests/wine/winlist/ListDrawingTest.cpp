// A refresh holds back the list box's drawing while it refills it; these
// tests check that the list comes back shown and painted however the
// refresh ends.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/wine/support/Allocations.h"
#include "tests/wine/support/OwnDesktop.h"
#include "tests/wine/support/TestWindows.h"
#include "winlist/WindowList_win.h"

namespace {

const DWORD kShown = WS_POPUP | WS_BORDER | WS_VISIBLE;

// The list box refuses entries with this title, as one short of memory does.
const wchar_t kRefused[] = L"拒收";
WNDPROC ListBoxProc = nullptr;
LRESULT CALLBACK RefusingListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == LB_INSERTSTRING && std::wstring(reinterpret_cast<const wchar_t*>(lParam)) == kRefused) {
        return LB_ERRSPACE;
    }
    return CallWindowProcW(ListBoxProc, hwnd, msg, wParam, lParam);
}

bool Shown(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// Whether the list box's surface holds anything but its background in the
// row of the entry at that position: a painted title does, an unpainted row
// does not. Pixels outside what the window may draw do not count.
bool RowInked(HWND listBox, int position) {
    RECT row{};
    if (SendMessageA(listBox, LB_GETITEMRECT, position, reinterpret_cast<LPARAM>(&row)) == LB_ERR) {
        // An empty list still has a first row's place.
        const auto height = static_cast<LONG>(SendMessageA(listBox, LB_GETITEMHEIGHT, 0, 0));
        GetClientRect(listBox, &row);
        row.bottom = row.top + height;
    }
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    HDC dc = GetDC(listBox);
    bool inked = false;
    for (LONG y = row.top; y < row.bottom && !inked; ++y) {
        for (LONG x = row.left; x < row.right && !inked; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            inked = pixel != CLR_INVALID && pixel != background;
        }
    }
    ReleaseDC(listBox, dc);
    return inked;
}

// Runs body on a desktop of its own with a shown, untitled (so never
// listed) host whose list box is as MainWindow's; the list has the focus
// nowhere, so no focus frame marks a row.
void WithShownList(const std::function<void(HWND listBox)>& body) {
    RunOnDesktopOfItsOwn([&] {
        TestWindow host{"", WS_POPUP | WS_BORDER};
        SetWindowPos(host.hwnd(), HWND_TOP, 300, 200, 360, 260, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        HWND listBox = CreateListBox(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10, 10, 200,
                                     160, host.hwnd());
        ASSERT_NE(listBox, nullptr);
        PumpMessages();
        body(listBox);
    });
}

// Pumps until the list's first row is inked as wanted; false if it never is.
bool FirstRowBecomes(HWND listBox, bool inked) {
    for (int i = 0; i < 200; ++i) {
        PumpMessages();
        if (RowInked(listBox, 0) == inked) return true;
        Sleep(10);
    }
    return false;
}

TEST(ListDrawing, RefreshLeavesTheListShownPaintedAndScrolledToTheTop) {
    WithShownList([](HWND listBox) {
        TestWindow lowest{"最底下", kShown};
        RefreshWindowList(listBox);
        ASSERT_EQ(SendMessageA(listBox, LB_GETCOUNT, 0, 0), 0) << "the lowest window is never listed";
        EXPECT_TRUE(FirstRowBecomes(listBox, false)) << "an empty list shows no title";

        TestWindow upper{"新窗口", kShown};
        RefreshWindowList(listBox);
        EXPECT_TRUE(Shown(listBox)) << "redraw back on, list shown";
        EXPECT_EQ(ListEntries(listBox), (std::vector<ListEntry>{{"新窗口", upper.handle()}}));
        EXPECT_TRUE(FirstRowBecomes(listBox, true)) << "the new entry is painted";
        EXPECT_FALSE(GetWindowLongA(listBox, GWL_STYLE) & WS_VSCROLL) << "one entry needs no scroll bar";

        // More entries than the list shows: the scroll bar appears, sized to
        // the count, with the first entry at the top of the view.
        std::vector<std::unique_ptr<TestWindow>> many;
        for (int i = 0; i < 30; ++i) many.push_back(std::make_unique<TestWindow>(std::to_string(i).c_str(), kShown));
        RefreshWindowList(listBox);
        PumpMessages();
        const auto count = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0));
        EXPECT_EQ(count, 31);
        EXPECT_TRUE(Shown(listBox));
        EXPECT_EQ(SendMessageA(listBox, LB_GETTOPINDEX, 0, 0), 0);
        EXPECT_TRUE(GetWindowLongA(listBox, GWL_STYLE) & WS_VSCROLL) << "scroll bar for the overflow";
        SCROLLINFO bar{};
        bar.cbSize = sizeof bar;
        bar.fMask = SIF_RANGE | SIF_POS;
        ASSERT_TRUE(GetScrollInfo(listBox, SB_VERT, &bar));
        EXPECT_EQ(bar.nMax, count - 1);
        EXPECT_EQ(bar.nPos, 0);

        many.clear();
        RefreshWindowList(listBox);
        PumpMessages();
        EXPECT_EQ(SendMessageA(listBox, LB_GETCOUNT, 0, 0), 1);
        EXPECT_FALSE(GetWindowLongA(listBox, GWL_STYLE) & WS_VSCROLL) << "scroll bar gone with the overflow";
    });
}

TEST(ListDrawing, RefusedInsertLeavesTheListShownWithTheOtherEntries) {
    WithShownList([](HWND listBox) {
        ListBoxProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingListBoxProc)));
        TestWindow lowest{"最底下", kShown};
        TestWindow kept{"留下", kShown};
        TestWindow refused{kRefused, kShown};
        RefreshWindowList(listBox);
        EXPECT_TRUE(Shown(listBox));
        EXPECT_EQ(ListEntries(listBox), (std::vector<ListEntry>{{"留下", kept.handle()}}));
        EXPECT_TRUE(FirstRowBecomes(listBox, true));
    });
}

TEST(ListDrawing, RefreshEndedByAnExceptionLeavesTheListShownAndDrawing) {
    WithShownList([](HWND listBox) {
        TestWindow lowest{"最底下", kShown};
        TestWindow upper{"上面", kShown};
        RefreshWindowList(listBox);  // the enumeration's buffer is now large enough
        ASSERT_TRUE(FirstRowBecomes(listBox, true));

        FailNextAllocation(true);
        EXPECT_THROW(RefreshWindowList(listBox), std::bad_alloc);
        FailNextAllocation(false);
        EXPECT_TRUE(Shown(listBox)) << "redraw back on after the exception";
        EXPECT_EQ(SendMessageA(listBox, LB_GETCOUNT, 0, 0), 0) << "the list was emptied before the failure";
        EXPECT_TRUE(FirstRowBecomes(listBox, false)) << "the emptied list is painted";

        RefreshWindowList(listBox);
        EXPECT_TRUE(FirstRowBecomes(listBox, true)) << "and the next refresh paints again";
    });
}

}  // namespace

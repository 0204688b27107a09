// A window moved to a monitor of another scale: WM_DPICHANGED sent to each
// window made in the test's own process, which runs at 96 DPI.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "about/AboutWindow_win.h"
#include "app/MainWindow_win.h"
#include "app/state/ProgramState.h"
#include "tests/wine/app/LayoutAtDpi.h"
#include "tests/wine/support/Fonts.h"

namespace {

// Dispatches this thread's messages for a while.
void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

std::string LabelText(HWND label) {
    char text[256] = "";
    GetWindowTextA(label, text, sizeof text);
    return text;
}

// A new DPI and the rectangle Windows would suggest with it: shifted, and
// sized for that DPI, as a move to another monitor does. The window takes
// it, but for a height that its client height rule sets.
void SendDpiChange(HWND hwnd, int dpi, const WindowLayout& layout, int step) {
    RECT suggested;
    GetWindowRect(hwnd, &suggested);
    OffsetRect(&suggested, 10 * step, 5 * step);
    suggested.right = suggested.left + MulDiv(layout.width, dpi, 96);
    suggested.bottom = suggested.top + MulDiv(layout.height, dpi, 96);
    SendMessageA(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT taken;
    GetWindowRect(hwnd, &taken);
    if (layout.clientHeight) taken.bottom = suggested.bottom;
    EXPECT_TRUE(EqualRect(&taken, &suggested)) << "the window takes the suggested rectangle at " << dpi << " DPI";
}

bool IconAlive(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

// The GDI objects a window holds: its font (the stock one is not its own)
// and its two icons.
struct Held {
    HFONT font;
    HICON big, small;
};

Held HeldBy(HWND hwnd) {
    return {FontOf(hwnd), reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)),
            reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0))};
}

// Under Wine GetGuiResources counts nothing, so each object the window
// held is checked to be gone instead: then the count stays flat.
void ExpectReleased(const Held& held, const char* when) {
    if (held.font != GetStockObject(DEFAULT_GUI_FONT)) {
        EXPECT_EQ(GetObjectType(held.font), 0u) << "the font held " << when << " is deleted";
    }
    EXPECT_FALSE(IconAlive(held.big)) << "the large icon held " << when << " is destroyed";
    EXPECT_FALSE(IconAlive(held.small)) << "the small icon held " << when << " is destroyed";
}

// Back to the screen's DPI last, then to another once more, so that the
// window ends holding a font of its own for its destruction to delete.
const int kDpis[] = {144, 192, 120, 96, 144};

// What a window holds, read before a change: it returns the check, run
// after the change, that the window still holds it.
using KeptCheck = std::function<void(int dpi)>;
using Remember = std::function<KeptCheck()>;

// The window laid out again at each DPI, keeping what it holds. The font
// held before each change is deleted once the next is in place (the font
// of the screen's DPI is the stock one, which is never deleted); the last
// is deleted with the window.
void ChangeDpis(Window& window, const Remember& remember) {
    HWND hwnd = window.Handle();
    for (int step = 0; step < static_cast<int>(std::size(kDpis)); ++step) {
        const int dpi = kDpis[step];
        const Held before = HeldBy(hwnd);
        const KeptCheck checkKept = remember();
        SendDpiChange(hwnd, dpi, window.Layout(), step + 1);
        EXPECT_EQ(window.Dpi(), dpi);
        ExpectLaidOutAt(window, dpi);
        SCOPED_TRACE(dpi);
        ExpectReleased(before, "before the change to this DPI");
        checkKept(dpi);
    }
    const Held last = HeldBy(hwnd);
    ASSERT_NE(last.font, GetStockObject(DEFAULT_GUI_FONT));
    DestroyWindow(hwnd);
    ExpectReleased(last, "until the window was destroyed");
}

TEST(DpiChange, MainWindowLaysOutAgainAndKeepsEntriesSelectionScrollAndSlider) {
    ASSERT_EQ(LogPixelsY(), 96) << "this test starts at the session's 96 DPI";
    StartFramework();
    Window* window = CreateFromLayout(MainWindowLayout());
    ASSERT_NE(window, nullptr);
    ExpectLaidOutAt(*window, 96);
    HWND list = window->Control("列表框1"), slider = window->Control("滑块条1");
    for (int i = 0; i < 60; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry"));
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    SendMessageA(list, LB_SETCURSEL, 30, 0);
    SendMessageA(list, LB_SETTOPINDEX, 20, 0);
    SendMessageA(slider, TBM_SETPOS, TRUE, 77);
    ASSERT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 20);
    ChangeDpis(*window, [&] {
        return [&](int dpi) {
            EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), count) << dpi << " DPI";
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 30) << dpi << " DPI";
            EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 20) << dpi << " DPI";
            EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 77) << dpi << " DPI";
        };
    });
}

// The typewriter goes on from where it was: the caption stays, and the
// next ticks type on into the same line.
TEST(DpiChange, AboutWindowLaysOutAgainAndTypesOn) {
    StartFramework();
    Window* window = CreateFromLayout(AboutWindowLayout());
    ASSERT_NE(window, nullptr);
    ExpectLaidOutAt(*window, 96);
    HWND label = window->Control("标签");
    PumpFor(600);
    ChangeDpis(*window, [&] {
        const int32_t line = CurrentLine, typed = TypedBytes;
        const std::string caption = LabelText(label);
        return [=](int dpi) {
            SCOPED_TRACE(std::to_string(dpi) + " DPI, line " + std::to_string(line) + ", " + std::to_string(typed) +
                         " bytes typed before");
            ASSERT_GT(typed, 0) << "typing had begun";
            EXPECT_EQ(CurrentLine, line);
            EXPECT_EQ(TypedBytes, typed);
            EXPECT_EQ(LabelText(label), caption);
            PumpFor(250);
            EXPECT_TRUE(CurrentLine != line || TypedBytes > typed) << "typing goes on";
            if (CurrentLine == line) {
                const std::string shown = caption.substr(0, caption.size() - 1);  // without the cursor
                EXPECT_EQ(LabelText(label).compare(0, shown.size(), shown), 0) << "the caption grows from " << caption;
            }
        };
    });
}

// Many changes, and many openings of the About window: every font and icon
// a window took is released, so the process's GDI objects stay flat.
TEST(DpiChange, GdiObjectsStayFlat) {
    StartFramework();
    Window* window = CreateFromLayout(MainWindowLayout());
    ASSERT_NE(window, nullptr);
    for (int step = 0; step < 50; ++step) {
        const int dpi = step % 2 ? 96 : 144;
        const Held before = HeldBy(window->Handle());
        SendDpiChange(window->Handle(), dpi, window->Layout(), step % 3);
        SCOPED_TRACE(step);
        ExpectReleased(before, "before this change");
    }
    DestroyWindow(window->Handle());
    for (int opening = 0; opening < 20; ++opening) {
        Window* about = CreateFromLayout(AboutWindowLayout());
        ASSERT_NE(about, nullptr);
        SendDpiChange(about->Handle(), 120, about->Layout(), 1);
        const Held held = HeldBy(about->Handle());
        SendMessageA(about->Handle(), WM_CLOSE, 0, 0);
        SCOPED_TRACE(opening);
        ExpectReleased(held, "by this About window");
    }
}

}  // namespace

// The framework inside the test's own process, where the fonts and icons
// can be read directly.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "about/AboutWindow_win.h"
#include "app/framework/Framework_win.h"
#include "app/MainWindow_win.h"
#include "tests/wine/support/Fonts.h"

namespace {

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

TEST(Framework, FontsIconsAndListItemHeight) {
    StartFramework();
    for (const WindowLayout* layout : {&MainWindowLayout(), &AboutWindowLayout()}) {
        Window* window = CreateFromLayout(*layout);
        ASSERT_NE(window, nullptr) << layout->name;
        HWND hwnd = window->Handle();
        EXPECT_EQ(FontOf(hwnd), GuiFont()) << layout->name;
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0) << layout->name << " large icon";
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0) << layout->name << " small icon";
        for (const ControlLayout& control : layout->controls) {
            if (control.kind == ControlKind::Timer) {
                EXPECT_FALSE(IsWindowVisible(window->Control(control.name))) << "the timer is never visible";
                continue;
            }
            // A track bar draws no text and keeps no font: WM_GETFONT gives null.
            if (control.kind != ControlKind::TrackBar) {
                EXPECT_EQ(FontOf(window->Control(control.name)), GuiFont()) << control.name;
            }
            EXPECT_TRUE(IsWindowVisible(window->Control(control.name))) << control.name;
        }
        if (layout == &MainWindowLayout()) {
            EXPECT_EQ(SendMessageA(window->Control("列表框1"), LB_GETITEMHEIGHT, 0, 0), PlainItemHeight(GuiFont()) + 1);
            EXPECT_TRUE(IsWindowVisible(hwnd)) << "its created handler shows it";
        }
        DestroyWindow(hwnd);
    }
}

// The timer control on a hidden window of its own; NextTickWithin times
// the first tick that comes while it waits.
DWORD LastTickAt = 0;
void TimeTick(Window&) {
    if (LastTickAt == 0) LastTickAt = GetTickCount();
}

WindowLayout TimerOnlyLayout() {
    WindowLayout layout{};
    layout.name = "TimerOnly";
    layout.caption = "";
    layout.style = WS_POPUP;
    layout.backgroundSysColour = COLOR_BTNFACE;
    layout.controls = {{.name = "时钟1", .kind = ControlKind::Timer, .width = 26, .height = 26, .tick = TimeTick}};
    return layout;
}

// The next tick's GetTickCount, dispatching messages meanwhile; 0 when none
// comes within the time given.
DWORD NextTickWithin(DWORD milliseconds) {
    LastTickAt = 0;
    const DWORD start = GetTickCount();
    MSG msg;
    while (LastTickAt == 0 && GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return LastTickAt;
}

// A period set again unchanged leaves the countdown running; a new one
// starts it over. The wait between the two settings sleeps without taking
// messages, so no tick can be handled before the second setting. It is long,
// so that right and wrong lie far apart: a busy machine may be late by most
// of a second without blurring them.
TEST(TimerControl, TheSamePeriodKeepsTheCountdownANewOneRestartsIt) {
    StartFramework();
    static const WindowLayout layout = TimerOnlyLayout();
    constexpr DWORD kBetweenSettings = 1500;
    const struct {
        int32_t first, second;
        DWORD atLeast, below;
        const char* what;
    } cases[] = {
        {2000, 2000, 0, 1250, "2000 ms again 1500 ms later: the tick comes 500 ms after it, not 2000"},
        {2000, 2500, 1500, 4500, "2500 ms 1500 ms after 2000 ms: the tick comes 2500 ms after the change, not 500"},
    };
    for (const auto& c : cases) {
        Window* window = CreateFromLayout(layout);
        ASSERT_NE(window, nullptr);
        HWND timer = window->Control("时钟1");
        SetTimerPeriod(timer, c.first);
        Sleep(kBetweenSettings);
        SetTimerPeriod(timer, c.second);
        const DWORD changed = GetTickCount();
        const DWORD tick = NextTickWithin(6000);
        ASSERT_NE(tick, 0u) << c.what << ": no tick";
        std::printf("%s: tick %lu ms after the second setting\n", c.what, static_cast<unsigned long>(tick - changed));
        EXPECT_GE(tick - changed, c.atLeast) << c.what;
        EXPECT_LT(tick - changed, c.below) << c.what;
        DestroyWindow(window->Handle());
    }
}

}  // namespace

// The framework inside the test's own process, where the fonts and icons
// can be read directly.
#include <windows.h>

#include <gtest/gtest.h>

#include "about/AboutWindowLayout_win.h"
#include "app/framework/Framework_win.h"
#include "app/MainWindow_win.h"

namespace {

// GetStockObject returns the same handle on every call, so fonts can be compared by handle.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

HFONT FontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)); }

// The item height a list box gets from DEFAULT_GUI_FONT alone.
LRESULT PlainItemHeight() {
    // The expected height is measured from a throwaway list box, so no pixel count for the font is
    // hard-coded. The box is never shown, so WM_SETFONT asks for no redraw.
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP | LBS_NOINTEGRALHEIGHT, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    LRESULT height = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    DestroyWindow(list);
    return height;
}

TEST(Framework, FontsIconsAndListItemHeight) {
    // The framework is started before any window is made from a layout.
    StartFramework();
    for (const WindowLayout* layout : {&MainWindowLayout(), &AboutWindowLayout()}) {
        Window* window = CreateFromLayout(*layout);
        ASSERT_NE(window, nullptr) << layout->name;
        HWND hwnd = window->Handle();
        EXPECT_EQ(FontOf(hwnd), GuiFont()) << layout->name;
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0) << layout->name << " large icon";
        EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0) << layout->name << " small icon";
        for (const ControlLayout& control : layout->controls) {
            // The timer control is only checked for staying hidden. It skips the font and
            // visibility checks below.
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
            // The main window's list must be exactly one pixel taller per item than a plain list
            // in the same font, for example 14 where the plain list gives 13.
            EXPECT_EQ(SendMessageA(window->Control("列表框1"), LB_GETITEMHEIGHT, 0, 0), PlainItemHeight() + 1);
            // Only MainWindow is expected to be visible straight after creation.
            EXPECT_TRUE(IsWindowVisible(hwnd)) << "its created handler shows it";
        }
        // Each window is destroyed before the next layout is made.
        DestroyWindow(hwnd);
    }
}

}  // namespace

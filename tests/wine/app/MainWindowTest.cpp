// MainWindow seen from another process, as a user or another program sees it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wine/support/LayoutFigures.h"
#include "tests/wine/support/RemoteList.h"
#include "tests/wine/support/TestWindows.h"
#include "tests/wine/support/VellumarProcess.h"

namespace {

// Tab, then Shift+Tab, each waited for until it has moved the focus and
// back. Input is handled in order, so by then every key and click before
// them has been handled too, and whatever it opened is up: a menu or box
// would have taken the Tab instead.
bool KeysReachMainWindow(const VellumarProcess& app) {
    const HWND focus = FocusOf(app.MainWindow());
    PressKey(VK_TAB);
    if (!WaitUntil([&] { return FocusOf(app.MainWindow()) != focus; })) return false;
    PressKey(VK_TAB, true);
    return WaitUntil([&] { return FocusOf(app.MainWindow()) == focus; });
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow"; }

    // The control of kMainWindowFigures[index].
    HWND Control(int index) const {
        const ControlFigure& c = kMainWindowFigures[index];
        return app.ControlAt(c.windowClass, c.x, c.y);
    }
    HWND List() const { return Control(4); }
    // Whether the keyboard focus is on the control, or gets there within 3 s.
    bool FocusReaches(HWND control) const {
        return WaitUntil([&] { return FocusOf(app.MainWindow()) == control; }, 3000);
    }
    HWND Slider() const { return Control(3); }
    // A visible top-level window of Vellumar other than MainWindow.
    HWND Popup(const char* caption, const char* windowClass) const {
        HWND found = nullptr;
        WaitUntil([&] { return (found = TopLevelOf(app.ProcessId(), caption, windowClass)) != nullptr; }, 3000);
        return found;
    }

    VellumarProcess app;
};

TEST_F(MainWindowTest, GeometryAndFrame) {
    HWND main = app.MainWindow();
    RECT outer, client;
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    EXPECT_EQ(outer.right - outer.left, 382);
    EXPECT_EQ(client.bottom - client.top, 247);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 382) / 2) << "centred for 382 x 272";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 272) / 2) << "not centred again for the new height";
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0) << "fixed frame, close box only";
    EXPECT_EQ(GetWindowLongA(main, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0);
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr) << "its own taskbar button";
    EXPECT_EQ(GetClassLongA(main, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS),
              CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    EXPECT_EQ(GetClassLongPtrA(main, GCLP_HBRBACKGROUND), 0) << "the window paints its own background";
    EXPECT_TRUE(SaveScreenshot(main, "main-window"));
}

TEST_F(MainWindowTest, ControlsInPlace) {
    EXPECT_EQ(ChildrenOf(app.MainWindow()).size(), 5u);
    for (const ControlFigure& c : kMainWindowFigures) {
        HWND control = app.ControlAt(c.windowClass, c.x, c.y);
        ASSERT_NE(control, nullptr) << c.name << " not found at its place";
        RECT place = ChildPlace(app.MainWindow(), control);
        EXPECT_EQ(place.right - place.left, c.width) << c.name;
        EXPECT_EQ(place.bottom - place.top, c.height) << c.name;
        EXPECT_EQ(TextOf(control), c.caption) << c.name;
        EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & c.style, static_cast<LONG>(c.style)) << c.name;
        EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, static_cast<LONG>(c.exStyle)) << c.name;
        EXPECT_TRUE(IsWindowEnabled(control)) << c.name;
    }
    EXPECT_EQ(GetWindowLongA(List(), GWL_STYLE) & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL), 0);
    EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), LB_ERR) << "nothing selected";
    EXPECT_EQ(GetWindowLongA(Slider(), GWL_STYLE) & (TBS_VERT | TBS_ENABLESELRANGE), 0);
    EXPECT_EQ(SendMessageA(Slider(), TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageA(Slider(), TBM_GETRANGEMAX, 0, 0), 255);
    EXPECT_EQ(SendMessageA(Slider(), TBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(SendMessageA(Slider(), TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(Slider(), TBM_GETPAGESIZE, 0, 0), 1);
}

TEST(MainWindowEsc, ClosesTheProgramWhicheverControlHasTheFocus) {
    for (int tabs = 0; tabs < 5; ++tabs) {
        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        for (int i = 0; i < tabs; ++i) PressKey(VK_TAB);
        HWND focus = FocusOf(app.MainWindow());
        PressKey(VK_ESCAPE);
        EXPECT_EQ(app.WaitForExit(), 0u) << "Esc with the focus on " << ClassNameOf(focus) << " after " << tabs
                                         << " Tab";
    }
}

TEST_F(MainWindowTest, ModifiedEscDoesNotClose) {
    const HWND focus = FocusOf(app.MainWindow());
    PressKey(VK_ESCAPE, true);
    PressKey(VK_TAB);  // handled after the Esc: once it has moved the focus, the Esc was seen
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.MainWindow()) != focus; }));
    EXPECT_TRUE(app.Running()) << "Shift+Esc";
    EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
}

TEST_F(MainWindowTest, TabOrderBothWays) {
    const int forward[] = {4, 3, 2, 1, 0};  // 列表框1, 滑块条1, 按钮1, 按钮2, 按钮3
    ASSERT_EQ(FocusOf(app.MainWindow()), Control(4)) << "the list has the focus at first";
    // Each key is waited for: a busy machine may take longer than PressKey's pause.
    for (int step = 1; step <= 5; ++step) {
        PressKey(VK_TAB);
        EXPECT_TRUE(FocusReaches(Control(forward[step % 5]))) << "Tab number " << step;
    }
    for (int step = 1; step <= 5; ++step) {
        PressKey(VK_TAB, true);
        EXPECT_TRUE(FocusReaches(Control(forward[(10 - step) % 5]))) << "Shift+Tab number " << step;
    }
}

TEST_F(MainWindowTest, EnterDoesNothingAndSpaceClicksTheHelpButton) {
    for (int i = 0; i < 3; ++i) PressKey(VK_TAB);  // to 按钮2
    ASSERT_TRUE(FocusReaches(Control(1)));
    // Input is handled in order: once a Tab after the key has moved the focus
    // on to 按钮3, the key itself has been handled. Had it opened the help
    // box, the Tab would have gone to the box instead.
    for (WORD key : {VK_RETURN, VK_F1}) {
        PressKey(key);
        PressKey(VK_TAB);
        EXPECT_TRUE(FocusReaches(Control(0))) << "key " << key << " must not move the focus or open anything";
        EXPECT_EQ(TopLevelOf(app.ProcessId(), "帮助"), nullptr) << "key " << key << " must not click";
        PressKey(VK_TAB, true);
        ASSERT_TRUE(FocusReaches(Control(1)));
    }

    PressKey(VK_SPACE);
    HWND box = Popup("帮助", "#32770");
    ASSERT_NE(box, nullptr) << "Space clicks the focused button";
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the help box has no owner";
    EXPECT_FALSE(IsWindowEnabled(app.MainWindow())) << "task-modal";
    SaveScreenshot(box, "help-box");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.MainWindow()) != FALSE; }));
    EXPECT_TRUE(app.Running());
}

// Closing the help box or AboutWindow gives the focus back to the button
// that opened it, not to the first control of the tab order. Each case on
// a fresh start, where the list has the focus.
TEST(MainWindowFocus, ComesBackWhereItWasWhenTheHelpBoxOrAboutWindowCloses) {
    const struct {
        std::vector<int> tabsThrough;  // kMainWindowFigures index of each control a Tab moves the focus to
        const char* caption;
        const char* windowClass;
        UINT close;
        WPARAM closeParam;
    } cases[] = {
        {{3, 2, 1}, "帮助", "#32770", WM_COMMAND, IDOK},            // to 按钮2
        {{3, 2, 1, 0}, "关于程序", "VellumarWindow", WM_CLOSE, 0},  // to 按钮3
    };
    for (const auto& c : cases) {
        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        auto control = [&](int index) {
            const ControlFigure& c = kMainWindowFigures[index];
            return app.ControlAt(c.windowClass, c.x, c.y);
        };
        auto focusReaches = [&](HWND hwnd) {
            return WaitUntil([&] { return FocusOf(app.MainWindow()) == hwnd; }, 3000);
        };
        for (int index : c.tabsThrough) {
            PressKey(VK_TAB);
            ASSERT_TRUE(focusReaches(control(index))) << c.caption;
        }
        PressKey(VK_SPACE);
        HWND opened = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            return (opened = TopLevelOf(app.ProcessId(), c.caption, c.windowClass)) != nullptr;
        })) << c.caption;
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(app.MainWindow()); })) << c.caption;
        PostMessageA(opened, c.close, c.closeParam, 0);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.MainWindow()) != FALSE; })) << c.caption;
        EXPECT_TRUE(focusReaches(control(c.tabsThrough.back())))
            << "after " << c.caption << " the focus is on " << ClassNameOf(FocusOf(app.MainWindow()));
    }
}

TEST_F(MainWindowTest, HelpTextExactly) {
    PostMessageA(Control(1), BM_CLICK, 0, 0);
    HWND box = Popup("帮助", "#32770");
    ASSERT_NE(box, nullptr);
    std::string text;
    for (HWND child : ChildrenOf(box)) {
        if (TextOf(child).size() > text.size()) text = TextOf(child);
    }
    EXPECT_EQ(text,
              "帮助：\r\n首先先选择需要调整的窗口的名称，然后拉动滑\r\n块条，即可改变该窗口的透明度！并且支持一键\r\n"
              "半透明、一键还原！\r\n\r\n注意：\r\n请尽量不要将透明度拉到低！以免您看不见窗口\r\n"
              "，影响您正常的使用！在关闭、刷新窗口前，请\r\n先还原透明度！");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// The one pop-up menu shown as soon as there is one, or null. A second
// one that came later is caught by KeysReachMainWindow.
HWND OneMenuShown() {
    if (!WaitUntil([] { return !ShownMenus().empty(); })) return nullptr;
    const std::vector<HWND> menus = ShownMenus();
    return menus.size() == 1 ? menus[0] : nullptr;
}

TEST_F(MainWindowTest, RightClickMenuOpensAtTheCursorAndEscClosesOnlyIt) {
    RECT list;
    GetWindowRect(List(), &list);
    const int x = list.left + 100, y = list.top + 150;  // below any entry
    ClickAt(x, y, true);
    HWND menu = OneMenuShown();
    ASSERT_NE(menu, nullptr) << ShownMenus().size() << " menus shown, not one";
    RECT place;
    GetWindowRect(menu, &place);
    EXPECT_EQ(place.left, x);
    EXPECT_EQ(place.top, y);
    SaveScreenshot(app.MainWindow(), "main-window-menu");
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); })) << "Esc closes the menu";
    // Had the Esc reached MainWindow too, the program would be gone before
    // the keys after it moved the focus.
    EXPECT_TRUE(KeysReachMainWindow(app)) << "the window still takes keys";
    EXPECT_TRUE(ShownMenus().empty()) << "no menu opens after it";
    EXPECT_TRUE(app.Running()) << "and only the menu";
    EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
}

void RightButton(DWORD upOrDown) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = upOrDown;
    SendInput(1, &input, sizeof(input));
}

// The menu opens as the button goes down. Closed with Esc while the button
// is still held, the release then reaches the list, which asks for a
// context menu at the cursor: that one has been shown already.
TEST_F(MainWindowTest, RightButtonReleasedAfterTheMenuClosedOpensNoOther) {
    RECT list;
    GetWindowRect(List(), &list);
    SetCursorPos(list.left + 100, list.top + 150);
    RightButton(MOUSEEVENTF_RIGHTDOWN);
    EXPECT_NE(OneMenuShown(), nullptr) << ShownMenus().size() << " menus shown, not one";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([] { return ShownMenus().empty(); })) << "Esc closes the menu";
    RightButton(MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(KeysReachMainWindow(app)) << "keys after the release reach MainWindow, not a menu";
    EXPECT_TRUE(ShownMenus().empty()) << "the release opened a menu";
}

// Shift+F10 and the Menu key open the same menu at the selected entry's
// row, or at the list's top-left corner when none is selected or its row is
// out of view; Esc closes only the menu.
TEST(MainWindowMenuKeys, OpenTheMenuAtTheSelectedEntry) {
    // More windows than the list shows at once, on a thread that answers
    // Vellumar's title requests.
    WindowOnThread windows{"窗口"};
    for (int i = 1; i < 30; ++i) windows.Add(("窗口" + std::to_string(i)).c_str());
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    HWND list = app.ControlAt("ListBox", 8, 8);
    ASSERT_NE(list, nullptr);
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    ASSERT_GE(count, 30);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    const struct {
        int selected, top;
        bool shift;
        WORD key;
        int rowsDown;
        const char* what;
    } cases[] = {
        {-1, 0, true, VK_F10, -1, "Shift+F10, nothing selected"},
        {0, 0, true, VK_F10, 0, "Shift+F10, the first entry"},
        {3, 1, false, VK_APPS, 2, "the Menu key, an entry further down"},
        {0, 5, false, VK_APPS, -1, "the Menu key, the entry scrolled out of view above"},
        {static_cast<int>(count) - 1, 0, true, VK_F10, -1, "Shift+F10, the entry out of view below"},
    };
    for (const auto& c : cases) {
        app.Activate();
        SendMessageA(list, LB_SETCURSEL, c.selected, 0);
        SendMessageA(list, LB_SETTOPINDEX, c.top, 0);
        ASSERT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), c.top) << c.what;
        PressKey(c.key, c.shift);
        HWND menu = OneMenuShown();
        ASSERT_NE(menu, nullptr) << c.what << ": " << ShownMenus().size() << " menus shown, not one";
        RECT place;
        GetWindowRect(menu, &place);
        const POINT expected = c.rowsDown < 0 ? origin : POINT{origin.x, origin.y + c.rowsDown * row + row / 2};
        EXPECT_EQ(place.left, expected.x) << c.what;
        EXPECT_EQ(place.top, expected.y) << c.what;
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([] { return ShownMenus().empty(); })) << c.what << ": Esc closes the menu";
        EXPECT_TRUE(KeysReachMainWindow(app)) << c.what << ": no other menu took the keys";
        EXPECT_TRUE(ShownMenus().empty()) << c.what << ": no other menu opened";
        EXPECT_TRUE(app.Running()) << c.what << ": and only the menu";
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected) << c.what << ": the selection stays";
    }
}

TEST_F(MainWindowTest, AboutWindowIsModalTopmostAndFreshEachTime) {
    HWND first = nullptr;
    for (int opening = 1; opening <= 2; ++opening) {
        PostMessageA(Control(0), BM_CLICK, 0, 0);
        HWND about = Popup("关于程序", "VellumarWindow");
        ASSERT_NE(about, nullptr) << "opening " << opening;
        EXPECT_NE(about, first) << "a fresh window at each opening";
        first = about;
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(app.MainWindow()); })) << "MainWindow disabled";
        RECT outer;
        GetWindowRect(about, &outer);
        EXPECT_EQ(outer.right - outer.left, 349);
        EXPECT_EQ(outer.bottom - outer.top, 103);
        EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 349) / 2);
        EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 103) / 2);
        EXPECT_NE(GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "topmost";
        EXPECT_EQ(GetWindowLongA(about, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        HWND owner = GetWindow(about, GW_OWNER);
        ASSERT_NE(owner, nullptr) << "owned, so no taskbar button of its own";
        EXPECT_NE(owner, app.MainWindow());
        EXPECT_NE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
        EXPECT_FALSE(IsWindowVisible(owner));
        EXPECT_EQ(TextOf(owner), "");
        RECT ownerPlace;
        GetWindowRect(owner, &ownerPlace);
        EXPECT_EQ(ownerPlace.right - ownerPlace.left, 0);
        EXPECT_EQ(ownerPlace.bottom - ownerPlace.top, 0);
        if (opening == 1) SaveScreenshot(about, "about-window");

        SetForegroundWindow(about);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == about; })) << "keys would not reach AboutWindow";
        // Alt+Space after the Esc: once its window menu is up, the Esc has
        // been handled. Had the Esc closed AboutWindow, no menu or
        // MainWindow's would open.
        PressKey(VK_ESCAPE);
        PressKeyWith(VK_MENU, VK_SPACE);
        EXPECT_TRUE(WaitUntil([] { return !ShownMenus().empty(); })) << "Alt+Space opens the window menu";
        EXPECT_TRUE(IsWindow(about)) << "Esc does not close AboutWindow";
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([] { return ShownMenus().empty(); })) << "Esc closes the window menu";
        PostMessageA(about, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.MainWindow()) != FALSE; })) << "enabled again";
    }
    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

}  // namespace

/*
 * Drives a separate vellumar.exe process the way a user would, and checks the results on windows
 * this process owns. The fixture creates the test windows, starts the program, clicks Refresh and
 * selects the target through the remote list box. Tests then post keys, send mouse input or pick
 * menu items, and poll the target's layered alpha and extended style with timeouts, because the
 * other process applies changes on its own schedule. The tests expect an alpha of 255 minus the
 * slider position. They also check that no usable selection, a per-pixel layered window and
 * Vellumar's own window each end as expected.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <optional>

#include "tests/wine/support/RemoteList.h"

namespace {

const DWORD kShown = WS_POPUP | WS_BORDER | WS_VISIBLE;  // keeps exactly the extended style written
// The target's own extended style, which it keeps whatever is applied.
const DWORD kOwnExStyle =
    WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT | WS_EX_LAYOUTRTL;
// 77 is none of the alphas the keyed and menu steps wait for, so a wait cannot pass on a value
// left over from an earlier step.
const BYTE kSentinelAlpha = 77;

// Returns nullopt when GetLayeredWindowAttributes fails, which covers a window that is not layered
// and one drawn with UpdateLayeredWindow. It also returns nullopt when the flags include anything
// besides LWA_ALPHA, such as a colour key.
std::optional<int> LayeredAlpha(HWND hwnd) {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) || flags != LWA_ALPHA) return std::nullopt;
    return alpha;
}

// GetWindowLongA returns a signed LONG; the cast lets the result be compared with DWORD style
// masks.
DWORD ExStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)); }

// Vellumar with a window of ours listed and selected.
class OpacityEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The target's style is checked before Vellumar starts, so every later comparison starts
        // from a known value.
        ASSERT_EQ(ExStyle(target.hwnd()), kOwnExStyle);
        ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
        // The lowest window is pushed to the bottom of the Z order after Vellumar has started. The
        // pump lets that move be handled before Refresh lists the windows.
        SetWindowPos(lowest.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages();
        controls = ControlsOf(app);
        ASSERT_TRUE(controls.list && controls.slider && controls.refresh);
        ASSERT_TRUE(ClickRefreshAndWait(controls));
        SelectWindow(target.handle());
    }

    // RemoteEntryOf maps a handle value to its entry in Vellumar's list. LB_SETCURSEL sends no
    // LBN_SELCHANGE notification, so Vellumar must read the selection itself when the slider
    // moves.
    void SelectWindow(int32_t handle) {
        const int entry = RemoteEntryOf(controls.list, handle);
        ASSERT_GE(entry, 0) << "window " << handle << " not listed";
        SendMessageA(controls.list, LB_SETCURSEL, entry, 0);
    }
    int Position() { return static_cast<int>(SendMessageA(controls.slider, TBM_GETPOS, 0, 0)); }
    // A sentinel alpha, once the target is layered, shows whether the next
    // step applied anything.
    void MarkTarget() { SetLayeredWindowAttributes(target.hwnd(), 0, kSentinelAlpha, LWA_ALPHA); }
    // The lParam 1 means a repeat count of 1. The 0xC0000001 release also sets the previous-state
    // and transition bits that a real key release carries. Posting puts both messages into the
    // slider thread's queue in order.
    void PostKey(WPARAM key) {
        PostMessageA(controls.slider, WM_KEYDOWN, key, 1);
        PostMessageA(controls.slider, WM_KEYUP, key, 0xC0000001);
    }
    // Polls through WaitAnswering until the target's alpha equals the value, giving up after 3000
    // ms.
    bool TargetAlphaBecomes(int alpha) {
        return WaitAnswering([&] { return LayeredAlpha(target.hwnd()) == alpha; }, 3000);
    }

    VellumarProcess app;
    TestWindow lowest{"最底下的窗口", kShown};
    TestWindow target{"端到端目标", kShown, kOwnExStyle};
    MainWindowControls controls{};
};

TEST_F(OpacityEndToEnd, SliderKeysGiveTheAlphaAtEachStep) {
    EXPECT_EQ(Position(), 1) << "the slider starts at its left end";
    EXPECT_EQ(LayeredAlpha(target.hwnd()), std::nullopt) << "nothing changed before the slider moved";
    // PageDown and PageUp move one step, like the arrow keys. Expected alphas run from End at 0
    // and Home at 254 to Left from 255, which gives position 254 and alpha 1.
    const struct {
        WPARAM key;
        int position;
        const char* name;
    } steps[] = {
        {VK_END, 255, "End"},     {VK_HOME, 1, "Home"},    {VK_RIGHT, 2, "Right"}, {VK_DOWN, 3, "Down"},
        {VK_NEXT, 4, "PageDown"}, {VK_PRIOR, 3, "PageUp"}, {VK_UP, 2, "Up"},       {VK_LEFT, 1, "Left"},
        {VK_END, 255, "End"},     {VK_LEFT, 254, "Left"},
    };
    for (const auto& s : steps) {
        // On the first step the target is not yet layered, so the mark cannot take, and the wait
        // relies on the alpha having been nullopt before.
        MarkTarget();
        PostKey(s.key);
        EXPECT_TRUE(TargetAlphaBecomes(255 - s.position))
            << s.name << ": alpha " << LayeredAlpha(target.hwnd()).value_or(-1);
        EXPECT_EQ(Position(), s.position) << s.name;
        // The target keeps every bit of its own extended style and gains only WS_EX_LAYERED.
        EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED) << s.name;
    }
}

TEST_F(OpacityEndToEnd, DraggingTheThumbFollowsEveryStep) {
    // The thumb's place, from a twin of the slider in this process.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    TestWindow twinHost{"", WS_POPUP};
    // TBM_GETTHUMBRECT and TBM_GETCHANNELRECT write through a pointer, so they are sent to a
    // trackbar built in this process with the range, styles and 360x24 size used here. Only the
    // screen origin comes from the real slider.
    HWND twin = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_AUTOTICKS | TBS_NOTICKS, 0, 0, 360, 24,
                                twinHost.hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(twin, TBM_SETRANGE, FALSE, MAKELPARAM(1, 255));
    SendMessageA(twin, TBM_SETPOS, TRUE, 1);
    RECT thumb, channel;
    SendMessageA(twin, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageA(twin, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    POINT origin{0, 0};
    ClientToScreen(controls.slider, &origin);
    // The drag starts at the centre of the thumb while it sits at position 1.
    const int y = origin.y + (thumb.top + thumb.bottom) / 2;
    const int startX = origin.x + (thumb.left + thumb.right) / 2;

    app.Activate();
    SetCursorPos(startX, y);
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    int last = Position();
    int steps = 0;
    // Each move adds 23 pixels, and the loop runs until 20 pixels past the channel's right end, so
    // the last moves push the thumb to its end.
    for (int x = startX; x <= origin.x + channel.right + 20; x += 23) {
        SetCursorPos(x, y);
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;  // zero offset: reports the warped place
        SendInput(1, &move, sizeof move);
        // A move that stays within one position times out after 1000 ms and is skipped without
        // counting as a step.
        WaitAnswering([&] { return Position() != last; }, 1000);
        const int now = Position();
        if (now == last) continue;
        ++steps;
        last = now;
        EXPECT_TRUE(TargetAlphaBecomes(255 - now)) << "while dragging at position " << now;
    }
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &release, sizeof release);
    EXPECT_GE(steps, 5) << "the thumb did not follow the mouse";
    EXPECT_TRUE(WaitAnswering([&] { return Position() == 255; }, 2000)) << "ends at the right end";
    EXPECT_TRUE(TargetAlphaBecomes(0)) << "the right end is fully transparent";
    EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED);
}

TEST_F(OpacityEndToEnd, NoTargetChangesNothing) {
    // This window is listed by the Refresh below and closed afterwards, so its entry remains in
    // the list with a handle that no longer has a window.
    TestWindow closing{"将关闭的窗口", kShown};
    SetWindowPos(lowest.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages();
    ASSERT_TRUE(ClickRefreshAndWait(controls));
    const int closingEntry = RemoteEntryOf(controls.list, closing.handle());
    ASSERT_GE(closingEntry, 0);
    closing.Close();
    const int targetEntry = RemoteEntryOf(controls.list, target.handle());
    ASSERT_GE(targetEntry, 0);
    const struct {
        int entry;
        LPARAM itemValue;
        const char* what;
    } cases[] = {
        {-1, 0, "no selection"},
        {closingEntry, 0, "a closed window's entry"},
        {targetEntry, -1, "item value -1"},
        {targetEntry, 0, "item value 0"},
    };
    for (const auto& c : cases) {
        // Only the target's cases overwrite that entry's item value. Selecting index -1 clears the
        // selection.
        if (c.entry == targetEntry) SendMessageA(controls.list, LB_SETITEMDATA, c.entry, c.itemValue);
        SendMessageA(controls.list, LB_SETCURSEL, c.entry, 0);
        const int before = Position();
        // The key goes to whichever end the slider is not at, so every case must move the slider.
        PostKey(before == 255 ? VK_HOME : VK_END);
        // The slider tells MainWindow within the key's own handling: once
        // a message posted behind the key is handled, nothing more follows.
        EXPECT_TRUE(PostedMessagesHandled(controls, 5000)) << c.what;
        EXPECT_NE(Position(), before) << c.what << ": the slider moves";
        EXPECT_EQ(LayeredAlpha(target.hwnd()), std::nullopt) << c.what;
        EXPECT_EQ(ExStyle(target.hwnd()) & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW)) << c.what;
        // Neither the target nor Vellumar's own window may end up with layered alpha set.
        EXPECT_EQ(LayeredAlpha(app.MainWindow()), std::nullopt) << c.what;
    }
}

TEST_F(OpacityEndToEnd, MenuPresetsApplyAndLeaveTheSliderAlone) {
    // Two Right presses take the slider from 1 to 3, which gives alpha 252. The menu items then
    // set 122 and 255 without moving the slider, and the next Right goes to 4, which gives 251.
    PostKey(VK_RIGHT);
    PostKey(VK_RIGHT);
    ASSERT_TRUE(TargetAlphaBecomes(252));
    ChooseFromMenu(app, controls.list, 1);
    EXPECT_TRUE(TargetAlphaBecomes(122)) << "半透明";
    EXPECT_EQ(Position(), 3);
    ChooseFromMenu(app, controls.list, 2);
    EXPECT_TRUE(TargetAlphaBecomes(255)) << "恢复";
    EXPECT_EQ(Position(), 3);
    EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED);
    PostKey(VK_RIGHT);
    EXPECT_TRUE(TargetAlphaBecomes(251)) << "the slider applies 255 - position again";
}

// A user without a mouse for the menu: click the entry, open the menu with
// Shift+F10 or the Menu key, and choose from it with the arrow keys.
TEST_F(OpacityEndToEnd, MenuKeysOpenThePresetsForTheClickedEntry) {
    const struct {
        WORD key;
        bool shift;
        int item;
        int alpha;
        const char* what;
    } cases[] = {
        {VK_F10, true, 1, 122, "Shift+F10, 半透明"},
        {VK_APPS, false, 2, 255, "the Menu key, 恢复"},
    };
    for (const auto& c : cases) {
        MarkTarget();
        SendMessageA(controls.list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // the click selects it
        const int entry = RemoteEntryOf(controls.list, target.handle());
        ASSERT_GE(entry, 0);
        // Scrolling the entry to the top row means a point 20 pixels in and half a row height down
        // lands on it.
        SendMessageA(controls.list, LB_SETTOPINDEX, entry, 0);
        POINT row{20, static_cast<int>(SendMessageA(controls.list, LB_GETITEMHEIGHT, 0, 0)) / 2};
        ClientToScreen(controls.list, &row);
        app.Activate();
        ClickAt(row.x, row.y);
        ASSERT_TRUE(WaitAnswering([&] { return SendMessageA(controls.list, LB_GETCURSEL, 0, 0) == entry; }))
            << c.what << ": the click did not select the entry";
        PressKey(c.key, c.shift);
        // The number of Down presses equals the menu item's number, and Return then chooses that
        // item.
        for (int i = 0; i < c.item; ++i) PressKey(VK_DOWN);
        PressKey(VK_RETURN);
        EXPECT_TRUE(TargetAlphaBecomes(c.alpha)) << c.what << ": alpha " << LayeredAlpha(target.hwnd()).value_or(-1);
        EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED) << c.what;
    }
}

// A window that draws itself with per-pixel alpha goes on drawing while the
// slider moves with it selected: Vellumar leaves it as it is.
TEST_F(OpacityEndToEnd, PerPixelWindowKeepsDrawingItself) {
    TestWindow perPixel{"逐像素窗口", kShown, WS_EX_LAYERED | WS_EX_TOOLWINDOW};
    // The window is drawn before Refresh and again after every key, so each key is tested against
    // a window that has just drawn itself.
    ASSERT_TRUE(DrawWithPerPixelAlpha(perPixel.hwnd()));
    ASSERT_TRUE(ClickRefreshAndWait(controls));
    SelectWindow(perPixel.handle());
    for (WPARAM key : {VK_END, VK_LEFT, VK_HOME, VK_RIGHT}) {
        const int before = Position();
        PostKey(key);
        ASSERT_TRUE(PostedMessagesHandled(controls, 5000));
        EXPECT_NE(Position(), before) << "key " << key << ": the slider moves";
        // nullopt means no alpha attributes were set on the per-pixel window.
        EXPECT_EQ(LayeredAlpha(perPixel.hwnd()), std::nullopt) << "key " << key;
        EXPECT_EQ(ExStyle(perPixel.hwnd()), static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TOOLWINDOW)) << "key " << key;
        EXPECT_TRUE(DrawWithPerPixelAlpha(perPixel.hwnd())) << "key " << key << ": the window can no longer draw";
    }
}

TEST_F(OpacityEndToEnd, SelectingVellumarMakesItselfTransparent) {
    SelectWindow(HandleOfWindow(app.MainWindow()));
    PostKey(VK_END);
    EXPECT_TRUE(WaitAnswering([&] { return LayeredAlpha(app.MainWindow()) == 0; }, 3000));
    // WS_EX_WINDOWEDGE is masked out, so the check holds whether or not the window carries it;
    // apart from that, only WS_EX_LAYERED may be set.
    EXPECT_EQ(ExStyle(app.MainWindow()) & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), static_cast<DWORD>(WS_EX_LAYERED));
    EXPECT_EQ(LayeredAlpha(target.hwnd()), std::nullopt);
}

}  // namespace

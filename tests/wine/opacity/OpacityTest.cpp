#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <optional>

#include "app/MainWindow_win.h"
#include "app/framework/Framework_win.h"
#include "opacity/WindowOpacity_win.h"
#include "tests/wine/support/TestWindows.h"
#include "winlist/WindowList_win.h"

namespace {

const DWORD kShown = WS_POPUP | WS_BORDER | WS_VISIBLE;  // keeps exactly the extended style written
// Bits whose loss would harm the window: a taskbar button for a tool
// window, mirroring undone, dropped files refused, Tab navigation lost.
const DWORD kOwnExStyle =
    WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT | WS_EX_LAYOUTRTL;
const BYTE kSentinelAlpha = 77;

DWORD ExStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)); }

// The constant alpha the window carries, or nothing when it has no layered
// attributes. Key and flags must be what the setter writes.
std::optional<int> LayeredAlpha(HWND hwnd) {
    COLORREF key = 0xFFFFFFFF;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) return std::nullopt;
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(key, 0u);
    return alpha;
}

struct SetterCase {
    std::optional<int32_t> alpha;
    int expect;
    const char* what;
};
const SetterCase kSetterCases[] = {
    {std::nullopt, 255, "alpha left out"}, {0, 0, "fully transparent"}, {122, 122, "semi-transparent"},
    {254, 254, "the slider's left end"},   {255, 255, "opaque"},        {256, 255, "just above the range"},
    {1000, 255, "far above the range"},    {-1, 255, "negative"},
};

TEST(SetWindowOpacity, LayersTheWindowAndKeepsItsExtendedStyle) {
    for (const auto& c : kSetterCases) {
        TestWindow target{"目标窗口", kShown, kOwnExStyle};
        ASSERT_EQ(ExStyle(target.hwnd()), kOwnExStyle);
        SetWindowOpacity(target.handle(), c.alpha);
        EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED) << c.what;
        EXPECT_EQ(LayeredAlpha(target.hwnd()), c.expect) << c.what;
        EXPECT_TRUE(IsWindow(target.hwnd()) && (GetWindowLongA(target.hwnd(), GWL_STYLE) & WS_VISIBLE)) << c.what;
    }
}

TEST(SetWindowOpacity, CaptionedWindowKeepsItsOwnExtendedBits) {
    TestWindow target{"有标题栏的窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kOwnExStyle};
    const DWORD before = ExStyle(target.hwnd());
    ASSERT_EQ(before & kOwnExStyle, kOwnExStyle);
    for (int32_t alpha : {10, 122, 255}) {
        SetWindowOpacity(target.handle(), alpha);
        EXPECT_EQ(ExStyle(target.hwnd()), before | WS_EX_LAYERED) << "alpha " << alpha;
        EXPECT_EQ(LayeredAlpha(target.hwnd()), alpha);
    }
}

// A window that draws itself through UpdateLayeredWindow could draw no
// more once given layered attributes: it is left exactly as it is.
TEST(SetWindowOpacity, PerPixelWindowIsLeftAsItIs) {
    TestWindow target{"逐像素窗口", kShown, WS_EX_LAYERED | WS_EX_TOOLWINDOW};
    ASSERT_TRUE(DrawWithPerPixelAlpha(target.hwnd()));
    for (int32_t alpha : {0, 122, 255}) {
        SetWindowOpacity(target.handle(), alpha);
        EXPECT_EQ(ExStyle(target.hwnd()), static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TOOLWINDOW)) << "alpha " << alpha;
        EXPECT_EQ(LayeredAlpha(target.hwnd()), std::nullopt) << "alpha " << alpha;
        EXPECT_TRUE(DrawWithPerPixelAlpha(target.hwnd())) << "alpha " << alpha << ": the window can no longer draw";
    }
}

TEST(SetWindowOpacity, RepeatedCallIsNotSkipped) {
    TestWindow target{"目标窗口", kShown};
    SetWindowOpacity(target.handle(), 100);
    SetWindowLongA(target.hwnd(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);  // drops the layered state behind its back
    ASSERT_EQ(LayeredAlpha(target.hwnd()), std::nullopt);
    SetWindowOpacity(target.handle(), 100);
    EXPECT_EQ(ExStyle(target.hwnd()), static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TOOLWINDOW));
    EXPECT_EQ(LayeredAlpha(target.hwnd()), 100);
}

TEST(SetWindowOpacity, HandlesOfNoWindowChangeNothing) {
    TestWindow bystander{"旁观窗口", kShown, kOwnExStyle};
    TestWindow closed{"已关闭", kShown, kOwnExStyle};
    const int32_t closedHandle = closed.handle();
    closed.Close();
    for (int32_t handle : {-1, 0, closedHandle}) {
        SetWindowOpacity(handle, 0);
        EXPECT_EQ(ExStyle(bystander.hwnd()) & kOwnExStyle, kOwnExStyle) << "handle " << handle;
        EXPECT_EQ(LayeredAlpha(bystander.hwnd()), std::nullopt) << "handle " << handle;
    }
}

// The real MainWindow, made in this process from its layout, with a list of
// the test's own: the slider's WM_HSCROLL reaches the handler through the
// window's own wiring.
class OpacityControls : public ::testing::Test {
protected:
    void SetUp() override {
        StartFramework();
        Window* window = CreateFromLayout(MainWindowLayout());
        ASSERT_NE(window, nullptr);
        mainWindow = window->Handle();
        listBox = window->Control("列表框1");
        slider = window->Control("滑块条1");
        ClearListBox(listBox);
        InsertListEntry(listBox, 0, L"目标窗口", target.handle());
        InsertListEntry(listBox, 1, L"另一个窗口", other.handle());
        InsertListEntry(listBox, 2, L"无窗口", -1);
        InsertListEntry(listBox, 3, L"零", 0);
    }
    void TearDown() override { DestroyWindow(mainWindow); }

    void Select(int32_t position) { SendMessageA(listBox, LB_SETCURSEL, position, 0); }
    int Position() { return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)); }
    // Marks the target so that a later read shows whether anything was
    // applied: a sentinel alpha.
    void MarkTarget() {
        SetWindowLongA(target.hwnd(), GWL_EXSTYLE, kOwnExStyle | WS_EX_LAYERED);
        SetLayeredWindowAttributes(target.hwnd(), 0, kSentinelAlpha, LWA_ALPHA);
    }
    void Key(WPARAM key) {
        SendMessageA(slider, WM_KEYDOWN, key, 1);
        SendMessageA(slider, WM_KEYUP, key, 0xC0000001);
    }

    TestWindow target{"目标窗口", kShown, kOwnExStyle};
    TestWindow other{"另一个窗口", kShown, kOwnExStyle};
    HWND mainWindow = nullptr;
    HWND listBox = nullptr;
    HWND slider = nullptr;
};

TEST_F(OpacityControls, EveryScrollCodeButEndTrackApplies) {
    Select(0);
    SendMessageA(slider, TBM_SETPOS, TRUE, 100);  // moves the thumb without a notification
    MarkTarget();
    SendMessageA(mainWindow, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
    EXPECT_EQ(LayeredAlpha(target.hwnd()), kSentinelAlpha) << "TB_ENDTRACK applies nothing";
    for (WORD code :
         {TB_LINEUP, TB_LINEDOWN, TB_PAGEUP, TB_PAGEDOWN, TB_THUMBPOSITION, TB_THUMBTRACK, TB_TOP, TB_BOTTOM}) {
        MarkTarget();
        // The high word's position is not used: the control's own position counts.
        SendMessageA(mainWindow, WM_HSCROLL, MAKEWPARAM(code, 7), reinterpret_cast<LPARAM>(slider));
        EXPECT_EQ(LayeredAlpha(target.hwnd()), 155) << "code " << code;
        EXPECT_EQ(ExStyle(target.hwnd()), kOwnExStyle | WS_EX_LAYERED) << "code " << code;
    }
}

TEST_F(OpacityControls, SelectingAnotherEntryRetargetsTheNextMovement) {
    Select(0);
    Key(VK_END);
    ASSERT_EQ(LayeredAlpha(target.hwnd()), 0);
    Select(1);
    EXPECT_EQ(LayeredAlpha(other.hwnd()), std::nullopt) << "selecting changes no window";
    EXPECT_EQ(Position(), 255) << "selecting does not move the slider";
    Key(VK_LEFT);
    EXPECT_EQ(LayeredAlpha(other.hwnd()), 1);
    EXPECT_EQ(LayeredAlpha(target.hwnd()), 0) << "the previous window keeps its alpha";
}

}  // namespace

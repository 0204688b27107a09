// What depends on the system's ANSI code page, run in the session's 936 (a
// Chinese Windows) and again in 1252 (a Western one; see CMakeLists.txt).
// Vellumar's own texts are read as UTF-16, as Windows holds a window's text
// whatever the code page: Chinese in both runs. Other programs' titles are
// listed in UTF-16, exactly, in both runs; an ANSI reader of the list gets
// them in the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "about/AboutWindow_win.h"
#include "app/framework/Controls_win.h"
#include "app/framework/Framework_win.h"
#include "app/HelpText.h"
#include "app/MainWindow_win.h"
#include "tests/wine/support/RemoteList.h"
#include "tests/wine/support/VellumarProcess.h"
#include "winlist/WindowList_win.h"

namespace {

class CodePage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), RunCodePage()) << "the run's locale did not reach Wine"; }
};

std::wstring Utf16(const Text& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int units = MultiByteToWideChar(936, 0, text.c_str(), static_cast<int>(text.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(units > 0 ? units : 0);
    return wide;
}

std::string Name(const char* what) { return what + std::string("-cp") + std::to_string(GetACP()); }

struct ButtonCase {
    int x;
    const wchar_t* caption;
    const char* what;
};
const ButtonCase kButtons[] = {{264, L"关于程序", "按钮3"}, {148, L"帮助注意", "按钮2"}, {34, L"刷新列表", "按钮1"}};

std::vector<std::wstring> MenuSeen;
HHOOK MenuHook = nullptr;

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
}

// Reads the pop-up menu's items as its owner is told that it opens, and
// closes the menu a moment later, from inside its loop.
LRESULT CALLBACK ReadMenu(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITMENUPOPUP) {
        HMENU menu = reinterpret_cast<HMENU>(call->wParam);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = L"";
            GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
            MenuSeen.push_back(text);
        }
        SetTimer(nullptr, 0, 50, CloseMenu);
    }
    return CallNextHookEx(MenuHook, code, wParam, lParam);
}

// In this process, where the menu can be read. Under 936 the windows are
// ANSI windows, as they always were; elsewhere they hold UTF-16.
TEST_F(CodePage, OwnWindowsAndMenuItemsReadAsUtf16) {
    StartFramework();
    Window* main = CreateFromLayout(MainWindowLayout());
    Window* about = CreateFromLayout(AboutWindowLayout());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(about, nullptr);
    const struct {
        HWND hwnd;
        const wchar_t* text;
        const char* what;
    } cases[] = {
        {main->Handle(), L"Vellumar", "MainWindow"},
        {main->Control("按钮1"), L"刷新列表", "按钮1"},
        {main->Control("按钮2"), L"帮助注意", "按钮2"},
        {main->Control("按钮3"), L"关于程序", "按钮3"},
        {about->Handle(), L"关于程序", "AboutWindow"},
        {about->Control("标签"), L"", "标签, empty until the first tick"},
    };
    const bool wide = GetACP() != 936;
    for (const auto& c : cases) {
        EXPECT_EQ(WideTextOf(c.hwnd), c.text) << c.what;
        EXPECT_EQ(IsWindowUnicode(c.hwnd) != FALSE, wide) << c.what;
    }
    // Other programs' titles need not fit the ANSI code page. Windows turns
    // a wide entry into ANSI and back on its way to an ANSI list box, losing
    // what the code page lacks; Wine's list box keeps it either way.
    EXPECT_TRUE(IsWindowUnicode(main->Control("列表框1"))) << "列表框1 holds its entries in UTF-16";

    MenuSeen.clear();
    MenuHook = SetWindowsHookExW(WH_CALLWNDPROC, ReadMenu, nullptr, GetCurrentThreadId());
    main->TrackPopupMenuAt(100, 100);
    UnhookWindowsHookEx(MenuHook);
    EXPECT_EQ(MenuSeen, (std::vector<std::wstring>{L"半透明", L"恢复"}));
    DestroyWindow(about->Handle());
    DestroyWindow(main->Handle());
}

// The pixels of a width x height area drawn by draw into a 32-bit bitmap.
template <typename Draw>
std::vector<DWORD> Pixels(int width, int height, Draw draw) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    draw(memory);
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    std::vector<DWORD> pixels(first, first + width * height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// 标签 draws its caption as the characters it stands for: the same pixels as
// the caption drawn here from UTF-16 with the label's font, colours and flags.
TEST_F(CodePage, LabelDrawsItsCaptionInChinese) {
    StartFramework();
    Window* about = CreateFromLayout(AboutWindowLayout());
    ASSERT_NE(about, nullptr);
    HWND label = about->Control("标签");
    const Text caption = "关于程序_";
    SetLabelCaption(label, caption);
    UpdateWindow(label);
    RECT area;
    GetClientRect(label, &area);
    const std::vector<DWORD> shown = Pixels(area.right, area.bottom, [&](HDC memory) {
        HDC screen = GetDC(label);
        BitBlt(memory, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
        ReleaseDC(label, screen);
    });
    const std::vector<DWORD> expected = Pixels(area.right, area.bottom, [&](HDC memory) {
        RECT box = area;
        FillRect(memory, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetTextColor(memory, RGB(0, 255, 0));
        SetBkMode(memory, TRANSPARENT);
        SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(memory, Utf16(caption).c_str(), -1, &box, DT_NOCLIP | DT_LEFT | DT_WORDBREAK | DT_VCENTER);
    });
    const auto lit = std::count_if(expected.begin(), expected.end(), [](DWORD p) { return (p & 0xFF00) != 0; });
    EXPECT_GT(lit, 50) << "the caption leaves pixels lit";
    EXPECT_TRUE(shown == expected) << "the label's pixels differ from the caption drawn from UTF-16";
    DestroyWindow(about->Handle());
}

TEST_F(CodePage, ButtonsAndHelpBoxReadFromOutsideAsUtf16) {
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    EXPECT_EQ(WideTextOf(app.MainWindow()), L"Vellumar");
    for (const ButtonCase& b : kButtons) {
        EXPECT_EQ(WideTextOf(app.ControlAt("Button", b.x, 216)), b.caption) << b.what;
    }

    PostMessageA(app.ControlAt("Button", 148, 216), BM_CLICK, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = TopLevelOf(app.ProcessId(), nullptr, "#32770")) != nullptr; }))
        << "no help box";
    EXPECT_EQ(WideTextOf(box), L"帮助");
    std::wstring text;
    for (HWND child : ChildrenOf(box)) {
        if (WideTextOf(child).size() > text.size()) text = WideTextOf(child);
    }
    EXPECT_EQ(text, Utf16(HelpText));
    EXPECT_TRUE(SaveScreenshot(box, Name("help-box")));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

// Titles with characters that neither code page has.
const wchar_t* const kTitlesBeyondTheCodePage[] = {
    L"音乐 \U0001F3B5 播放列表",
    L"한국어 문서 - 记事本",
    L"Tiếng Việt đã lưu",
    L"表格 \u2713 完成",
};

// A list entry read with the ANSI LB_GETTEXT in this process is the title
// as the ANSI WM_GETTEXT gives it, converted by the system for an ANSI
// reader. On a Western Windows the OEM code page (437 or 850) differs from
// the ANSI one: an accented letter is one byte of 1252, and a Chinese
// character, which 1252 lacks, is "?".
TEST_F(CodePage, TitlesReadInAnsiFromTheListComeInTheAnsiCodePage) {
    TestWindow host{"列表宿主", WS_OVERLAPPEDWINDOW};
    HWND list = CreateListBox(0, WS_CHILD, 0, 0, 200, 300, host.hwnd());
    ASSERT_NE(list, nullptr);
    const struct {
        const wchar_t* title;
        UINT codePage;
        const char* expect;
    } cases[] = {
        {L"Café", 1252, "Caf\xE9"},
        {L"Café", 936, "Caf\xA8\xA6"},
        {L"透明", 1252, "??"},
        {L"透明", 936, "透明"},
    };
    int checked = 0;
    for (const auto& c : cases) {
        if (c.codePage != GetACP()) continue;
        TestWindow window{c.title};
        ClearListBox(list);
        InsertListEntry(list, 0, GetWindowTitle(window.handle()));
        const std::vector<ListEntry> entries = ListEntries(list);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, c.expect) << "code page " << c.codePage;
        ++checked;
    }
    EXPECT_EQ(checked, 2) << "no cases for code page " << GetACP();
    for (const wchar_t* title : kTitlesBeyondTheCodePage) {
        TestWindow window{title};
        EXPECT_EQ(GetWindowTitle(window.handle()), title) << "GetWindowTitle gives the title exactly";
    }
}

// Whether the windows stand in the Z order in this order, topmost first,
// with or without others between them.
bool Stacked(const std::vector<HWND>& topmostFirst) {
    const std::vector<HWND> all = TopLevelWindows();
    auto at = all.begin();
    for (HWND hwnd : topmostFirst) {
        at = std::find(at, all.end(), hwnd);
        if (at == all.end()) return false;
    }
    return true;
}

// What the list shows a user for other programs' titles, whatever the code
// page: each exactly as its window gives it. The screenshot shows the
// buttons too.
TEST_F(CodePage, OtherProgramsTitlesInTheList) {
    TestWindow lowest{L"最底下的窗口"};  // a refresh drops the lowest window
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<HWND> topmostFirst = {lowest.hwnd()};
    std::vector<const wchar_t*> titles = {L"透明度测试窗口", L"Café"};
    titles.insert(titles.end(), std::begin(kTitlesBeyondTheCodePage), std::end(kTitlesBeyondTheCodePage));
    for (const wchar_t* title : titles) {
        windows.push_back(std::make_unique<TestWindow>(title));
        topmostFirst.insert(topmostFirst.begin(), windows.back()->hwnd());
    }
    // Wine may give a newly shown window its place in the Z order a moment late.
    ASSERT_TRUE(WaitAnswering([&] { return Stacked(topmostFirst); }))
        << "the test's windows never stood above the lowest one";
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    const MainWindowControls controls = ControlsOf(app);
    ASSERT_TRUE(ClickRefreshAndWait(controls));
    for (size_t i = 0; i < titles.size(); ++i) {
        const int at = RemoteEntryOf(controls.list, windows[i]->handle());
        ASSERT_GE(at, 0) << Cp936(titles[i]) << " is not listed";
        EXPECT_EQ(RemoteEntryText(controls.list, at), titles[i]) << "entry " << at;
    }
    EXPECT_TRUE(SaveScreenshot(app.MainWindow(), Name("main-window")));
    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "tests/wine/support/OwnDesktop.h"
#include "tests/wine/support/TestWindows.h"
#include "winlist/HandleText.h"
#include "winlist/WindowList_win.h"

namespace {

const DWORD kShown = WS_POPUP | WS_BORDER | WS_VISIBLE;

// A hidden host with the list box, and the kinds of windows a desktop holds.
class WindowList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.hwnd(), nullptr);
        listBox = CreateListBox(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 200, 300,
                                host.hwnd());
        ASSERT_NE(listBox, nullptr);
    }

    TestWindow host{"列表宿主", WS_OVERLAPPEDWINDOW};  // hidden: never listed itself
    HWND listBox = nullptr;
};

class WindowListOnDesktop : public WindowList {
protected:
    // Created first, so lowest in Z order of ours: the entry a refresh drops
    // is never one of those looked for below.
    TestWindow bottom{"最底下的窗口", kShown};
    TestWindow chinese{"透明度测试窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE};
    TestWindow blanks{"   ", kShown};
    TestWindow untitled{"", kShown};
    TestWindow hidden{"隐藏的窗口", WS_POPUP | WS_BORDER};
    TestWindow twinA{"同名窗口", kShown};
    TestWindow twinB{"同名窗口", kShown};
    TestWindow tool{"工具窗口", kShown, WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW};
};

bool Listed(const std::vector<ListEntry>& entries, const TestWindow& window) {
    return std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) { return e.value == window.handle(); });
}

// Written out on a desktop of its own: every window with the visible bit,
// titled or not, tool window or not, topmost first; hidden ones never.
TEST(WindowListAlone, EnumerationListsVisibleWindowsTopmostFirst) {
    RunOnDesktopOfItsOwn([] {
        TestWindow host{"列表宿主", WS_OVERLAPPEDWINDOW};
        TestWindow bottom{"最底下的窗口", kShown};
        TestWindow chinese{"透明度测试窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE};
        TestWindow blanks{"   ", kShown};
        TestWindow untitled{"", kShown};
        TestWindow hidden{"隐藏的窗口", WS_POPUP | WS_BORDER};
        TestWindow tool{"工具窗口", kShown, WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW};
        ASSERT_TRUE(StandInOrder({tool.hwnd(), untitled.hwnd(), blanks.hwnd(), chinese.hwnd(), bottom.hwnd()}));
        const TextArray texts = EnumerateVisibleWindows();
        std::vector<Text> got;
        for (int32_t i = 1; i <= texts.Count(); ++i) got.push_back(texts.At(i));
        const std::vector<Text> expect = {HandleToText(tool.handle()), HandleToText(untitled.handle()),
                                          HandleToText(blanks.handle()), HandleToText(chinese.handle()),
                                          HandleToText(bottom.handle())};
        EXPECT_EQ(got, expect);
    });
}

// Stand-ins for DwmGetWindowAttribute, which under Wine cloaks nothing.
// The window property "cloaked" holds what DWM would report for it.
constexpr DWORD kCloakedAttribute = 14;  // DWMWA_CLOAKED
HRESULT WINAPI ReportsTheProperty(HWND hwnd, DWORD attribute, void* value, DWORD size) {
    if (attribute != kCloakedAttribute || size != sizeof(DWORD)) return E_INVALIDARG;
    *static_cast<DWORD*>(value) = static_cast<DWORD>(reinterpret_cast<uintptr_t>(GetPropA(hwnd, "cloaked")));
    return S_OK;
}
HRESULT WINAPI ReportsNone(HWND, DWORD, void* value, DWORD) {
    *static_cast<DWORD*>(value) = 0;
    return S_OK;
}
// Fails, leaving a value behind that must not be read.
HRESULT WINAPI Fails(HWND, DWORD, void* value, DWORD) {
    *static_cast<DWORD*>(value) = 1;
    return E_NOTIMPL;
}

// Windows that DWM reports cloaked (by any of its reasons: the app, the
// shell, the owner) are left out; where it cannot say, none is.
TEST(WindowListAlone, CloakedWindowsAreLeftOut) {
    RunOnDesktopOfItsOwn([] {
        TestWindow shown{"显示的窗口", kShown};
        TestWindow byApp{"应用隐藏的窗口", kShown}, byShell{"外壳隐藏的窗口", kShown},
            byOwner{"随所有者隐藏的窗口", kShown};
        const struct {
            const TestWindow& window;
            uintptr_t cloaked;
        } reasons[] = {{byApp, 1}, {byShell, 2}, {byOwner, 4}};  // DWM_CLOAKED_APP, _SHELL, _INHERITED
        for (const auto& r : reasons) SetPropA(r.window.hwnd(), "cloaked", reinterpret_cast<HANDLE>(r.cloaked));
        ASSERT_TRUE(StandInOrder({byOwner.hwnd(), byShell.hwnd(), byApp.hwnd(), shown.hwnd()}));
        const Text all[] = {HandleToText(byOwner.handle()), HandleToText(byShell.handle()),
                            HandleToText(byApp.handle()), HandleToText(shown.handle())};
        const struct {
            WindowAttributeQuery query;
            std::vector<Text> expect;
            const char* what;
        } cases[] = {
            {ReportsTheProperty, {HandleToText(shown.handle())}, "cloaked ones left out"},
            {ReportsNone, {std::begin(all), std::end(all)}, "none cloaked"},
            {Fails, {std::begin(all), std::end(all)}, "the call fails"},
            {nullptr, {std::begin(all), std::end(all)}, "no such function"},
            {FindDwmGetWindowAttribute(), {std::begin(all), std::end(all)}, "the system's, which cloaks none here"},
        };
        for (const auto& c : cases) {
            const TextArray texts = EnumerateVisibleWindows(c.query);
            std::vector<Text> got;
            for (int32_t i = 1; i <= texts.Count(); ++i) got.push_back(texts.At(i));
            EXPECT_EQ(got, c.expect) << c.what;
        }
        for (const auto& r : reasons) RemovePropA(r.window.hwnd(), "cloaked");
    });
}

TEST_F(WindowListOnDesktop, TitlesAsTheWindowsReportThem) {
    TestWindow closed{"已关闭", kShown};
    const int32_t closedHandle = closed.handle();
    closed.Close();
    const struct {
        int32_t handle;
        const wchar_t* expect;
        const char* what;
    } cases[] = {
        {chinese.handle(), L"透明度测试窗口", "an ANSI window's Chinese title"},
        {blanks.handle(), L"   ", "blanks kept, untrimmed"},
        {untitled.handle(), L"", "an empty caption"},
        {hidden.handle(), L"隐藏的窗口", "visibility plays no part"},
        {closedHandle, L"", "a closed window"},
        {0, L"", "handle 0"},
        {-1, L"", "handle -1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetWindowTitle(c.handle), c.expect) << c.what;

    const std::string longTitle(5000, 'x');
    TestWindow lengthy{longTitle.c_str(), WS_POPUP};
    EXPECT_EQ(GetWindowTitle(lengthy.handle()), std::wstring(5000, L'x'));
}

// A window whose WM_GETTEXTLENGTH answers ReportedLength whatever its title,
// as a title that changes between the two messages would.
LRESULT ReportedLength = 0;
LRESULT CALLBACK MisreportingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETTEXTLENGTH) return ReportedLength;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(WindowTitle, BufferHoldsWhatTheLengthPromised) {
    TestWindow window{"abcdef", WS_POPUP, 0, MisreportingProc};
    const struct {
        LRESULT reported;
        const wchar_t* expect;
        const char* what;
    } cases[] = {
        {3, L"abc", "a title that grew is cut to the characters the buffer holds"},
        {1, L"a", "one character"},
        {40, L"abcdef", "a title that shrank is what the second message gave"},
        {0, L"", "length 0 asks no further"},
        {-5, L"", "a negative length asks no further"},
    };
    for (const auto& c : cases) {
        ReportedLength = c.reported;
        EXPECT_EQ(GetWindowTitle(window.handle()), c.expect) << c.what;
    }
}

LRESULT CALLBACK SilentTextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETTEXTLENGTH) return 10;
    if (msg == WM_GETTEXT) return 0;  // copies nothing
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(WindowTitle, NothingCopiedIsEmpty) {
    TestWindow window{"title", WS_POPUP, 0, SilentTextProc};
    EXPECT_EQ(GetWindowTitle(window.handle()), L"") << "the buffer's first character must be 0 before the request";
}

double SecondsSince(DWORD startTicks) { return (GetTickCount() - startTicks) / 1000.0; }

// Windows of another thread of this process. One that answers the length
// and then never the text is asked from another process only (in the
// end-to-end test): here its late answer would land in a freed buffer.
TEST(WindowTitle, AnswerlessWindowsAreUntitledWithinASecondAndSlowOnesAnswer) {
    WindowOnThread prompt{"立即回答"}, slow{"回答很慢", SlowTitleProc}, frozen{"不再回答"};
    frozen.Freeze();
    const struct {
        int32_t handle;
        const wchar_t* expect;
        const char* what;
    } cases[] = {
        {prompt.handle(), L"立即回答", "another thread's window"},
        {slow.handle(), L"回答很慢", "a window answering each message within the bound"},
        {frozen.handle(), L"", "a thread waiting without handling messages"},
        {frozen.handle(), L"", "the same window asked again"},
    };
    for (const auto& c : cases) {
        const DWORD start = GetTickCount();
        EXPECT_EQ(GetWindowTitle(c.handle), c.expect) << c.what;
        // One second is the bound; the slack is for a busy machine only.
        EXPECT_LT(SecondsSince(start), 2.0) << c.what;
        std::printf("%s: %.2f s\n", c.what, SecondsSince(start));
    }
    frozen.Thaw();
    EXPECT_EQ(GetWindowTitle(frozen.handle()), L"不再回答") << "answers again once its thread runs";
}

// A thread that has taken no message for more than 5 s counts as hung, to
// Wine as to Windows: a title request to its window then fails at once
// instead of waiting out the bound.
TEST(WindowTitle, AWindowAlreadyHungIsSkippedAtOnce) {
    WindowOnThread hung{"早已不再回答"};
    hung.Freeze();
    Sleep(6000);
    const DWORD start = GetTickCount();
    EXPECT_EQ(GetWindowTitle(hung.handle()), L"");
    std::printf("a window hung for 6 s: %.2f s\n", SecondsSince(start));
    EXPECT_LT(SecondsSince(start), 0.5) << "well under the one-second bound";
    hung.Thaw();
}

TEST_F(WindowListOnDesktop, RefreshListsTheRuleAppliedToTheDesktop) {
    InsertListEntry(listBox, 0, L"old", 1);
    SendMessageA(listBox, LB_SETCURSEL, 0, 0);
    std::vector<HWND> snapshot;
    ASSERT_TRUE(WithStableWindows(snapshot, [&] { RefreshWindowList(listBox); }));
    const std::vector<ListEntry> entries = ListEntries(listBox);
    // The order and the dropped lowest window are pinned on a desktop of
    // their own (WindowListAlone); here, among whatever else is open, which
    // of ours are listed.
    EXPECT_TRUE(Listed(entries, chinese));
    EXPECT_TRUE(Listed(entries, blanks)) << "a title of blanks is a title";
    EXPECT_TRUE(Listed(entries, tool)) << "tool windows count as visible";
    EXPECT_TRUE(Listed(entries, twinA) && Listed(entries, twinB)) << "duplicates are both kept";
    EXPECT_FALSE(Listed(entries, untitled));
    EXPECT_FALSE(Listed(entries, hidden));
    EXPECT_FALSE(std::any_of(entries.begin(), entries.end(), [](const ListEntry& e) { return e.text == "old"; }));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const ListEntry& e) { return e.text == "   "; }), 1);
    EXPECT_EQ(SendMessageA(listBox, LB_GETCURSEL, 0, 0), LB_ERR) << "no selection after a refresh";
    EXPECT_EQ(SelectedWindowHandle(listBox), -1);
}

// The texts a refresh lists on a desktop of its own, where the only windows
// are these, created in this order (so the last is topmost), and the hidden
// host of the list box.
std::vector<std::string> ListingAlone(const std::vector<std::string>& created) {
    std::vector<std::string> texts;
    RunOnDesktopOfItsOwn([&] {
        TestWindow host{"列表宿主", WS_OVERLAPPEDWINDOW};
        HWND listBox = CreateListBox(0, WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, host.hwnd());
        ASSERT_NE(listBox, nullptr);
        std::vector<std::unique_ptr<TestWindow>> made;
        for (const std::string& title : created) made.push_back(std::make_unique<TestWindow>(title.c_str(), kShown));
        RefreshWindowList(listBox);
        for (const ListEntry& e : ListEntries(listBox)) texts.push_back(e.text);
    });
    return texts;
}

// The listing rule written out: titled visible windows from the second
// lowest up to the topmost; the lowest, blank-titled and hidden ones never.
TEST(WindowListAlone, ExactListings) {
    const struct {
        std::vector<std::string> created;  // bottom to top
        std::vector<std::string> listed;   // the list box, first entry first
    } cases[] = {
        {{}, {}},
        {{"C"}, {}},
        {{"C", "B"}, {"B"}},
        {{"C", "B", "A"}, {"B", "A"}},
        {{"C", "", "B", "A"}, {"B", "A"}},
        {{"", "C", "B"}, {"B"}},
        {{"同名", "同名", "窗口"}, {"同名", "窗口"}},
        {{"   ", "透明", "   "}, {"透明", "   "}},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& title : c.created) what += "[" + title + "]";
        EXPECT_EQ(ListingAlone(c.created), c.listed) << "created " << what;
    }
}

TEST(WindowListAlone, MoreThan256VisibleWindowsAreAllKept) {
    std::vector<std::string> created, listed;
    for (int i = 0; i < 300; ++i) created.push_back("窗口" + std::to_string(i));
    listed.assign(created.begin() + 1, created.end());  // all but the lowest
    EXPECT_EQ(ListingAlone(created), listed);
}

TEST_F(WindowList, ListBoxOperations) {
    EXPECT_EQ(InsertListEntry(listBox, -1, L"x", 5), -1) << "negative position";
    EXPECT_EQ(InsertListEntry(listBox, 3, L"x", 5), -1) << "past the end";
    EXPECT_EQ(SendMessageA(listBox, LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(DeleteListEntry(listBox, 0)) << "nothing to delete";

    EXPECT_EQ(InsertListEntry(listBox, 0, L"first", -2147483647 - 1), 0);
    EXPECT_EQ(InsertListEntry(listBox, 0, L"second", 77), 0);
    EXPECT_EQ(InsertListEntry(listBox, 2, L"third"), 2);
    const std::vector<ListEntry> expect = {{"second", 77}, {"first", -2147483647 - 1}, {"third", 0}};
    EXPECT_EQ(ListEntries(listBox), expect);

    const struct {
        int32_t position;
        int32_t expect;
    } values[] = {
        {0, 77}, {1, -2147483647 - 1}, {2, 0}, {3, -1}, {10, -1}, {-1, -1},
    };
    for (const auto& v : values) EXPECT_EQ(ListItemValue(listBox, v.position), v.expect) << "position " << v.position;

    EXPECT_EQ(ListSelection(listBox), -1);
    EXPECT_EQ(SelectedWindowHandle(listBox), -1);
    SendMessageA(listBox, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(ListSelection(listBox), 1);
    EXPECT_EQ(SelectedWindowHandle(listBox), -2147483647 - 1) << "negative handles survive the item value";

    EXPECT_TRUE(DeleteListEntry(listBox, 0));
    EXPECT_FALSE(DeleteListEntry(listBox, 2));
    ClearListBox(listBox);
    EXPECT_EQ(SendMessageA(listBox, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(ListSelection(listBox), -1);
}

}  // namespace

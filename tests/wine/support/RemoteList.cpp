/*
 * Reads MainWindow's list box and drives its controls from the test process, always through window
 * messages, since the list lives in another process. Waits pump the test thread's own queue while
 * they poll. PostedMessagesHandled marks the end of a batch of posted messages: it posts a
 * distinct horizontal extent behind them and waits until the list reports that extent back.
 */
#include "tests/wine/support/RemoteList.h"

#include <commctrl.h>

bool WaitAnswering(const std::function<bool()>& condition, DWORD milliseconds) {
    return WaitUntil(
        [&] {
            // Pumping first answers any message sent to the test's windows before the condition is
            // checked.
            PumpMessages();
            return condition();
        },
        milliseconds);
}

std::wstring RemoteEntryText(HWND listBox, int position) {
    // Allocates one more character than the reported length for the terminator; the resize to
    // wcslen then drops it.
    std::wstring text(SendMessageW(listBox, LB_GETTEXTLEN, position, 0) + 1, L'\0');
    SendMessageW(listBox, LB_GETTEXT, position, reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::vector<ListEntry> RemoteListEntries(HWND listBox) {
    std::vector<ListEntry> entries;
    const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const int position = static_cast<int>(i);
        entries.push_back({Cp936(RemoteEntryText(listBox, position)),
                           static_cast<int32_t>(SendMessageW(listBox, LB_GETITEMDATA, i, 0))});
    }
    return entries;
}

int RemoteEntryOf(HWND listBox, int32_t handle) {
    const LRESULT count = SendMessageA(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Item values are compared as 32-bit numbers, the width ListEntry keeps them in.
        if (static_cast<int32_t>(SendMessageA(listBox, LB_GETITEMDATA, i, 0)) == handle) return static_cast<int>(i);
    }
    return -1;
}

MainWindowControls ControlsOf(const VellumarProcess& app) {
    // The positions are in MainWindow's client coordinates and must match exactly, as ControlAt
    // requires.
    return {app.ControlAt("ListBox", 8, 8), app.ControlAt(TRACKBAR_CLASSA, 8, 192), app.ControlAt("Button", 34, 216)};
}

bool PostedMessagesHandled(const MainWindowControls& controls, DWORD milliseconds,
                           const std::function<void()>& meanwhile) {
    // Static, so each call posts a value unlike the one before: the first call posts 1, the next
    // 2. An earlier call's extent is thus never mistaken for this call's mark.
    static WPARAM marker = 0;
    // The message loop takes posted messages in order, each after the one
    // before has been handled: a new horizontal extent (which changes nothing
    // without a horizontal scroll bar) posted behind them shows they are done.
    const WPARAM mark = ++marker;
    PostMessageA(controls.list, LB_SETHORIZONTALEXTENT, mark, 0);
    // meanwhile runs after the mark is posted, while MainWindow may still be busy with earlier
    // messages.
    if (meanwhile) meanwhile();
    return WaitAnswering(
        [&] { return static_cast<WPARAM>(SendMessageA(controls.list, LB_GETHORIZONTALEXTENT, 0, 0)) == mark; },
        milliseconds);
}

bool ClickRefreshAndWait(const MainWindowControls& controls, const std::function<void()>& meanwhile) {
    // The click's handler runs the whole refresh, however long it waits on
    // other windows.
    PostMessageA(controls.refresh, BM_CLICK, 0, 0);
    return PostedMessagesHandled(controls, 120000, meanwhile);
}

std::vector<HWND> ShownMenus() {
    std::vector<HWND> menus;
    for (HWND hwnd : TopLevelWindows()) {
        if (ClassNameOf(hwnd) == "#32768" && IsWindowVisible(hwnd)) menus.push_back(hwnd);
    }
    return menus;
}

void ChooseFromMenu(const VellumarProcess& app, HWND list, int item) {
    app.Activate();
    RECT place;
    GetWindowRect(list, &place);
    // Right-clicks at the list's horizontal middle, 10 pixels above its bottom edge, in screen
    // coordinates.
    ClickAt((place.left + place.right) / 2, place.bottom - 10, true);
    // Presses Down item times, so item 2 means two presses and then Enter.
    for (int i = 0; i < item; ++i) PressKey(VK_DOWN);
    PressKey(VK_RETURN);
}

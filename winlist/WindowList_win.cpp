#include "winlist/WindowList_win.h"

#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/WindowHandle_win.h"
#include "winlist/HandleText.h"

namespace {

// Filled by one EnumerateVisibleWindows call; starts with room for 256
// handles and grows, so no window is dropped while memory lasts.
std::vector<int32_t> CollectedHandles;

BOOL CALLBACK CollectVisibleWindow(HWND hwnd, LPARAM cloakQuery) {
    if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) &&
        !IsCloaked(hwnd, reinterpret_cast<WindowAttributeQuery>(cloakQuery))) {
        try {
            CollectedHandles.push_back(HandleOfWindow(hwnd));
        } catch (const std::bad_alloc&) {
            // Out of memory: the windows collected so far are the result.
        }
    }
    return TRUE;
}

// A program whose window stops answering must not stop ours: the two
// requests for a title share one second, so each such window costs a refresh
// at most a second, while a healthy program answers in far less even on a
// busy machine.
constexpr DWORD kAnswerMilliseconds = 1000;

// Sends the message and waits for the answer until the deadline (a
// GetTickCount value); false when the window did not answer in time or its
// thread is hung. The UTF-16 form, as Wine answers an ANSI WM_GETTEXTLENGTH
// for another process's window with a WM_GETTEXT of its own that waits
// without bound.
bool AskWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD deadline, DWORD_PTR& answer) {
    const DWORD left = deadline - GetTickCount();
    if (static_cast<LONG>(left) <= 0) return false;
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, left, &answer) != 0;
}

}  // namespace

TextArray EnumerateVisibleWindows(WindowAttributeQuery cloakQuery) {
    CollectedHandles.clear();
    CollectedHandles.reserve(256);
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(cloakQuery));
    return HandleTexts(CollectedHandles);
}

std::wstring GetWindowTitle(int32_t handle) {
    HWND hwnd = WindowFromHandle(handle);
    if (!IsWindow(hwnd)) return std::wstring();
    const DWORD deadline = GetTickCount() + kAnswerMilliseconds;
    DWORD_PTR length = 0;
    if (!AskWindow(hwnd, WM_GETTEXTLENGTH, 0, 0, deadline, length) || static_cast<LRESULT>(length) <= 0) {
        return std::wstring();
    }
    std::wstring buffer;
    try {
        buffer.resize(static_cast<size_t>(length) + 1);
        buffer[0] = L'\0';
        DWORD_PTR copied = 0;
        if (!AskWindow(hwnd, WM_GETTEXT, static_cast<WPARAM>(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()),
                       deadline, copied)) {
            return std::wstring();
        }
        buffer.resize(wcsnlen(buffer.data(), buffer.size()));
        return buffer;
    } catch (const std::exception&) {
        return std::wstring();
    }
}

void RefreshWindowList(HWND listBox) {
    const ListRedrawPause pause(listBox);
    ClearListBox(listBox);
    const TextArray handles = EnumerateVisibleWindows();
    for (int32_t i = 1; i <= handles.Count(); ++i) {
        const int32_t handle = TextToHandle(handles.At(i));
        const std::wstring title = GetWindowTitle(handle);
        if (title.empty()) continue;
        InsertListEntry(listBox, 0, title, handle);
    }
    // The top entry is the last titled window enumerated, the lowest in Z order;
    // the list has never shown that one.
    DeleteListEntry(listBox, 0);
}

int32_t SelectedWindowHandle(HWND listBox) { return ListItemValue(listBox, ListSelection(listBox)); }

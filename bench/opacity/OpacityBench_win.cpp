// Cost of one slider notification, which sets the selected window's
// opacity, against the bare SetLayeredWindowAttributes call it rests on,
// measured in the same run. Prints medians per call and their ratio.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/MainWindow_win.h"
#include "platform/ListBox_win.h"
#include "platform/WindowHandle_win.h"

namespace {

double MedianMicroseconds(int runs, const std::function<void(int)>& call) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&start);
        call(i);
        QueryPerformanceCounter(&end);
        times.push_back(1e6 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

HWND Create(const char* windowClass, const char* title, DWORD style) {
    return CreateWindowExA(0, windowClass, title, style, 10, 10, 360, 120, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VellumarBenchWindow";
    RegisterClassA(&wc);

    HWND target = Create(wc.lpszClassName, "测试窗口", WS_POPUP | WS_BORDER | WS_VISIBLE);
    // The real MainWindow: a notification takes the product's whole path,
    // from the window procedure through the layout to the handler.
    StartFramework();
    Window* mainWindow = CreateFromLayout(MainWindowLayout());
    if (!mainWindow) return 1;
    HWND host = mainWindow->Handle();
    HWND listBox = mainWindow->Control("列表框1");
    HWND slider = mainWindow->Control("滑块条1");
    ClearListBox(listBox);
    InsertListEntry(listBox, 0, L"测试窗口", HandleOfWindow(target));
    SendMessageA(listBox, LB_SETCURSEL, 0, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    const double notification = MedianMicroseconds(501, [&](int i) {
        SendMessageA(slider, TBM_SETPOS, FALSE, 1 + i % 255);
        SendMessageA(host, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(slider));
    });
    const double layered = MedianMicroseconds(
        501, [&](int i) { SetLayeredWindowAttributes(target, 0, static_cast<BYTE>(i % 255), LWA_ALPHA); });
    std::printf("median per call: slider notification %.1f us, SetLayeredWindowAttributes %.1f us, ratio %.2f\n",
                notification, layered, notification / layered);
    DestroyWindow(host);
    DestroyWindow(target);
    return 0;
}

// Cost of a list refresh and of one slider notification on a desktop of
// 300 titled windows, each against the bare system call it rests on,
// measured in the same run. Prints medians per call and their ratios.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow_win.h"
#include "winlist/WindowList_win.h"

namespace {

const int kWindows = 300;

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

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

HWND Create(const char* windowClass, const char* title, DWORD style) {
    return CreateWindowExA(0, windowClass, title, style, 10, 10, 360, 120, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

void Report(const char* what, double ours, const char* reference, double bare) {
    std::printf("%-28s %10.1f us   %-28s %10.1f us   ratio %6.2f\n", what, ours, reference, bare, ours / bare);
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

    std::vector<HWND> windows;
    for (int i = 0; i < kWindows; ++i) {
        const std::string title = "测试窗口 " + std::to_string(i);
        windows.push_back(Create(wc.lpszClassName, title.c_str(), WS_POPUP | WS_BORDER | WS_VISIBLE));
    }
    // The real MainWindow, so a notification takes the product's whole path.
    StartFramework();
    Window* mainWindow = CreateFromLayout(MainWindowLayout());
    if (!mainWindow) return 1;
    HWND host = mainWindow->Handle();
    HWND listBox = mainWindow->Control("列表框1");
    HWND slider = mainWindow->Control("滑块条1");
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    const double refresh = MedianMicroseconds(31, [&](int) { RefreshWindowList(listBox); });
    int counted = 0;
    const double enumerate = MedianMicroseconds(31, [&](int) { EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&counted)); });
    const int entries = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0));

    HWND target = windows[kWindows / 2];
    const auto targetHandle = static_cast<int32_t>(reinterpret_cast<intptr_t>(target));
    for (int i = 0; i < entries; ++i) {
        if (static_cast<int32_t>(SendMessageA(listBox, LB_GETITEMDATA, i, 0)) == targetHandle) {
            SendMessageA(listBox, LB_SETCURSEL, i, 0);
        }
    }
    const double notification = MedianMicroseconds(501, [&](int i) {
        SendMessageA(slider, TBM_SETPOS, FALSE, 1 + i % 255);
        SendMessageA(host, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(slider));
    });
    const double layered = MedianMicroseconds(501, [&](int i) {
        SetLayeredWindowAttributes(target, 0, static_cast<BYTE>(i % 255), LWA_ALPHA);
    });

    std::printf("%d titled windows, %d list entries, median per call\n", kWindows, entries);
    Report("RefreshWindowList", refresh, "EnumWindows (bare)", enumerate);
    Report("slider notification", notification, "SetLayeredWindowAttributes", layered);
    for (HWND hwnd : windows) DestroyWindow(hwnd);
    DestroyWindow(host);
    return 0;
}

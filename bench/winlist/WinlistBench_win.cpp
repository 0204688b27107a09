// Cost of a list refresh against the title requests it cannot do without.
// Another process owns N visible titled windows, as other programs do;
// RefreshWindowList, the list's painting that follows it, and a bare loop of
// EnumWindows plus the same two timed title requests per window run over
// them in turns, in this process. Prints medians and the ratios to the bare
// loop, of the refresh alone and with its painting, at N = 50 and N = 400.
//
//   winlist_bench            the comparison
//   winlist_bench --own N    the owner: N windows, until its thread is told to quit

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "winlist/WindowList_win.h"

namespace {

const char kReadyEvent[] = "VellumarWinlistBenchOwnerReady";
const int kRounds = 9;

HWND Create(const char* windowClass, const char* title, DWORD style, int x, int y, int width, int height,
            HWND parent = nullptr) {
    return CreateWindowExA(0, windowClass, title, style, x, y, width, height, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

const char* PlainClass() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "VellumarBenchWindow";
        RegisterClassA(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

int Own(int count) {
    std::vector<HWND> windows;
    for (int i = 0; i < count; ++i) {
        const std::string title = "测试窗口 " + std::to_string(i);
        windows.push_back(Create(PlainClass(), title.c_str(), WS_POPUP | WS_BORDER | WS_VISIBLE, 20 + i % 40 * 5,
                                 20 + i % 40 * 5, 240, 80));
    }
    // Ready once the windows have painted, which would otherwise slow the
    // first rounds' title requests.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, kReadyEvent);
    SetEvent(ready);
    CloseHandle(ready);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    for (HWND hwnd : windows) DestroyWindow(hwnd);
    return 0;
}

// A process of this program owning the windows, for as long as it lives.
class Owner {
public:
    explicit Owner(int count) {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string command = "\"";
        command.append(exe).append("\" --own ").append(std::to_string(count));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
            std::fprintf(stderr, "cannot start the owner process\n");
            std::exit(1);
        }
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~Owner() {
        PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

private:
    PROCESS_INFORMATION process_{};
};

double Milliseconds(const std::function<void()>& call) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    call();
    QueryPerformanceCounter(&end);
    return 1e3 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The reference: what a refresh cannot skip, and nothing more.
BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM windows) {
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
    return TRUE;
}

std::vector<std::wstring> BareTitleLoop() {
    std::vector<HWND> windows;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
    std::vector<std::wstring> titles;
    for (HWND hwnd : windows) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length) || length == 0) {
            continue;
        }
        std::wstring title(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(hwnd, WM_GETTEXT, title.size(), reinterpret_cast<LPARAM>(title.data()), SMTO_ABORTIFHUNG,
                            1000, &copied);
        title.resize(copied);
        titles.push_back(std::move(title));
    }
    return titles;
}

void Compare(HWND listBox, int count) {
    const Owner owner(count);
    std::vector<double> refresh, painted, bare;
    size_t titles = 0;
    for (int round = 0; round < kRounds; ++round) {
        refresh.push_back(Milliseconds([&] { RefreshWindowList(listBox); }));
        painted.push_back(refresh.back() + Milliseconds([&] { UpdateWindow(listBox); }));
        PumpMessages();
        bare.push_back(Milliseconds([&] { titles = BareTitleLoop().size(); }));
    }
    const auto entries = SendMessageA(listBox, LB_GETCOUNT, 0, 0);
    std::printf("%4d windows (%3u titled, %3ld listed)  %8.2f %8.2f %8.2f   %6.2f %6.2f\n", count,
                static_cast<unsigned>(titles), static_cast<long>(entries), Median(refresh), Median(painted),
                Median(bare), Median(refresh) / Median(bare), Median(painted) / Median(bare));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--own") == 0) return Own(std::atoi(argv[2]));

    // Shown, as MainWindow's list is, so that its painting is counted.
    HWND host = Create(PlainClass(), "", WS_POPUP | WS_BORDER | WS_VISIBLE, 600, 100, 382, 272);
    HWND listBox = CreateListBox(0, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 9, 9, 225, 225, host);
    PumpMessages();
    std::printf(
        "RefreshWindowList against a bare loop of EnumWindows plus two timed title requests per\n"
        "window, over another process's windows; medians of %d rounds, in ms\n"
        "%-37s %8s %8s %8s   %6s %6s\n",
        kRounds, "", "refresh", "+paint", "bare", "ratio", "+paint");
    for (int count : {50, 400}) Compare(listBox, count);
    DestroyWindow(host);
    return 0;
}

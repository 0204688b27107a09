/*
 * Makes the test's own top-level windows and reads window state back. TestWindow registers one
 * class per window procedure on first use and destroys its window along with the object.
 * WindowOnThread runs such windows on a thread it owns and passes requests to it as thread
 * messages. The thread answers each request through the auto-reset ready_ event, so a request
 * returns only after the thread has handled it. The remaining functions snapshot EnumWindows
 * order, wait for a given Z order, read list boxes and drain the calling thread's queue.
 */
#include "tests/wine/support/TestWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

const char* ClassFor(WNDPROC proc) {
    // Keeps one class per window procedure, named by how many were registered before, so the first
    // is VellumarTestWindow0. The map's nodes never move, so the returned pointers stay valid.
    static std::map<WNDPROC, std::string> names;
    auto found = names.find(proc);
    if (found != names.end()) return found->second.c_str();
    std::string name = "VellumarTestWindow" + std::to_string(names.size());
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name.c_str();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    return names.emplace(proc, name).first->second.c_str();
}

BOOL CALLBACK AddWindow(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

}  // namespace

TestWindow::TestWindow(const char* title, DWORD style, DWORD exStyle, WNDPROC proc) {
    // Every test window starts at 40,40 with a size of 160 by 90.
    hwnd_ = CreateWindowExA(exStyle, ClassFor(proc), title, style, 40, 40, 160, 90, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

TestWindow::TestWindow(const wchar_t* title, DWORD style) {
    const wchar_t* const name = L"VellumarTestWideWindow";
    // Registered once per process, the first time this constructor runs. The static's value is
    // never read.
    [[maybe_unused]] static const ATOM registered = [name] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return RegisterClassW(&wc);
    }();
    hwnd_ =
        CreateWindowExW(0, name, title, style, 40, 40, 160, 90, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow() { Close(); }

void TestWindow::Close() {
    // IsWindow skips a window that was already destroyed some other way.
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool DrawWithPerPixelAlpha(HWND hwnd) {
    const int side = 64;
    BITMAPINFO info{};
    // The negative height makes the 64 by 64, 32-bit DIB top-down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    // Premultiplied: grey at half alpha.
    std::fill_n(static_cast<uint32_t*>(bits), side * side, 0x80404040u);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SIZE size{side, side};
    POINT origin{0, 0};
    // AC_SRC_ALPHA with a constant alpha of 255 lets each pixel's own alpha decide the blending.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL drawn = UpdateLayeredWindow(hwnd, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    // The bitmap is selected out of the DC before it is deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return drawn != FALSE;
}

namespace {

// Requests to a WindowOnThread's thread, posted as thread messages.
const UINT kFreeze = WM_APP, kAdd = WM_APP + 1, kRemove = WM_APP + 2;

}  // namespace

WindowOnThread::WindowOnThread(const char* title, WNDPROC proc)
    : title_(title), proc_(proc), desktop_(GetThreadDesktop(GetCurrentThreadId())) {
    // Both events are auto-reset, so each wait on ready_ consumes exactly one signal from the
    // thread.
    ready_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thaw_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    // Returns only after Run has made the first window, so hwnd() is set by then.
    WaitForSingleObject(ready_, INFINITE);
}

WindowOnThread::~WindowOnThread() {
    // Thaws first, so a frozen thread wakes up and can take WM_QUIT.
    Thaw();
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    for (HANDLE h : {thread_, ready_, thaw_}) CloseHandle(h);
}

void WindowOnThread::OnThread(UINT request, WPARAM wParam, LPARAM lParam) {
    PostThreadMessageA(threadId_, request, wParam, lParam);
    // The request is posted rather than sent, and the wait on ready_ then blocks until Run signals
    // that the request is done.
    WaitForSingleObject(ready_, INFINITE);
}

void WindowOnThread::Freeze() { OnThread(kFreeze, 0, 0); }

void WindowOnThread::Thaw() { SetEvent(thaw_); }

HWND WindowOnThread::Add(const char* title) {
    OnThread(kAdd, 0, reinterpret_cast<LPARAM>(title));
    // added_ is written on the thread before ready_ is set, so here it holds this request's
    // window.
    return added_;
}

void WindowOnThread::Remove(HWND hwnd) { OnThread(kRemove, reinterpret_cast<WPARAM>(hwnd), 0); }

DWORD WINAPI WindowOnThread::Run(void* self) {
    auto* me = static_cast<WindowOnThread*>(self);
    // A new thread starts on the process's first desktop.
    SetThreadDesktop(me->desktop_);
    // The windows live in this map on the thread that made them. Erasing an entry, or the map's
    // destruction when Run returns, destroys the window here, on its own thread.
    std::map<HWND, std::unique_ptr<TestWindow>> windows;
    const auto add = [&](const char* title) {
        auto window = std::make_unique<TestWindow>(title, WS_POPUP | WS_BORDER, 0, me->proc_);
        ShowWindow(window->hwnd(), SW_SHOWNA);
        HWND hwnd = window->hwnd();
        windows[hwnd] = std::move(window);
        return hwnd;
    };
    me->hwnd_ = add(me->title_.c_str());
    SetEvent(me->ready_);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Window messages are dispatched. Only thread messages, which carry no window, are treated
        // as requests.
        if (msg.hwnd != nullptr) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (msg.message == kFreeze) {
            // Clearing thaw_ drops any Thaw given while the thread was not frozen, so the thread
            // waits for the next one.
            ResetEvent(me->thaw_);
            SetEvent(me->ready_);
            // No message is handled while blocked here, as in a hung program.
            WaitForSingleObject(me->thaw_, INFINITE);
            continue;
        }
        if (msg.message == kAdd) me->added_ = add(reinterpret_cast<const char*>(msg.lParam));
        if (msg.message == kRemove) windows.erase(reinterpret_cast<HWND>(msg.wParam));
        // Signalled once the add or erase has finished, which ends the caller's OnThread wait.
        SetEvent(me->ready_);
    }
    return 0;
}

LRESULT CALLBACK SlowTitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Both title messages wait. A reader that asks for the length and then the text waits twice
    // kSlowAnswerMs, 300 ms in all.
    if (msg == WM_GETTEXTLENGTH || msg == WM_GETTEXT) Sleep(kSlowAnswerMs);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool StandInOrder(const std::vector<HWND>& topmostFirst, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<HWND> visible = TopLevelWindows();
        // Hidden windows are dropped, so only visible ones are compared, in EnumWindows'
        // top-to-bottom order.
        std::erase_if(visible, [](HWND hwnd) { return !IsWindowVisible(hwnd); });
        if (visible == topmostFirst) return true;
        // The unsigned subtraction keeps the elapsed time right across a GetTickCount wraparound.
        if (GetTickCount() - start > milliseconds) return false;
        PumpMessages();
        Sleep(10);
    }
}

std::vector<ListEntry> ListEntries(HWND listBox) {
    std::vector<ListEntry> entries;
    const LRESULT count = SendMessageA(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Allocates the length plus one for the terminator; strlen then trims the buffer to the
        // text actually read.
        std::string text(SendMessageA(listBox, LB_GETTEXTLEN, i, 0) + 1, '\0');
        SendMessageA(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(strlen(text.c_str()));
        const auto value = static_cast<int32_t>(SendMessageA(listBox, LB_GETITEMDATA, i, 0));
        entries.push_back({text, value});
    }
    return entries;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

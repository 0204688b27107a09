#pragma once
// Top-level windows a test makes for itself, and what EnumWindows sees.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/WindowHandle_win.h"

// A window of a plain class with an ANSI title; destroyed with the object.
class TestWindow {
public:
    TestWindow(const char* title, DWORD style = WS_POPUP | WS_BORDER | WS_VISIBLE, DWORD exStyle = 0,
               WNDPROC proc = DefWindowProcA);
    // A window that holds its title in UTF-16, whatever the ANSI code page.
    explicit TestWindow(const wchar_t* title, DWORD style = WS_POPUP | WS_BORDER | WS_VISIBLE);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    int32_t handle() const { return HandleOfWindow(hwnd_); }
    // Destroys the window now; its handle stays as the value of a gone window.
    void Close();

private:
    HWND hwnd_ = nullptr;
};

// Draws the window through UpdateLayeredWindow, as a window with per-pixel
// alpha paints itself: a half-transparent square. The window must be
// layered. False when the system refuses the drawing.
bool DrawWithPerPixelAlpha(HWND hwnd);

// A visible window on a thread of its own, on the creator's desktop. The
// thread runs its message loop until told to freeze: it then waits on an
// event without handling any message, as a program that has stopped
// answering does.
class WindowOnThread {
public:
    explicit WindowOnThread(const char* title, WNDPROC proc = DefWindowProcA);
    ~WindowOnThread();
    WindowOnThread(const WindowOnThread&) = delete;
    WindowOnThread& operator=(const WindowOnThread&) = delete;

    HWND hwnd() const { return hwnd_; }
    int32_t handle() const { return HandleOfWindow(hwnd_); }
    // Returns once the thread has stopped handling messages.
    void Freeze();
    void Thaw();
    // More visible windows of the same thread and window procedure, made
    // there on top without being activated, and destroyed there.
    HWND Add(const char* title);
    void Remove(HWND hwnd);

private:
    static DWORD WINAPI Run(void* self);
    // Runs the request on the window's thread and waits for it.
    void OnThread(UINT request, WPARAM wParam, LPARAM lParam);

    std::string title_;
    WNDPROC proc_;
    HDESK desktop_;
    HWND hwnd_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;  // window made, thread frozen, or request done
    HANDLE thaw_ = nullptr;
    HWND added_ = nullptr;
};

// A window procedure that takes this long to answer each title request:
// slow, as a busy program is, yet well within the bound Vellumar waits.
constexpr DWORD kSlowAnswerMs = 150;
LRESULT CALLBACK SlowTitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Every top-level window, in EnumWindows order.
std::vector<HWND> TopLevelWindows();
// A snapshot taken right before and right after run, retried until both
// agree, so nothing opened or closed while run ran. False when they never did.
template <typename Run>
bool WithStableWindows(std::vector<HWND>& snapshot, Run run) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        snapshot = TopLevelWindows();
        run();
        if (TopLevelWindows() == snapshot) return true;
    }
    return false;
}

// Waits until the desktop's visible top-level windows, topmost first, are
// exactly these. Under Wine a window shown without activation may take its
// place in the Z order a moment after ShowWindow returns, seconds later on
// a loaded machine. False when they never stand so within the time given.
bool StandInOrder(const std::vector<HWND>& topmostFirst, DWORD milliseconds = 20000);

// One entry of a list box: its text and its item value.
struct ListEntry {
    std::string text;
    int32_t value;
    bool operator==(const ListEntry&) const = default;
};
std::vector<ListEntry> ListEntries(HWND listBox);

// Drains the thread's message queue.
void PumpMessages();

#include "tests/wine/support/AboutWindowProbe.h"

namespace {

const char kAboutCaption[] = "关于程序";
const char kFrameworkClass[] = "VellumarWindow";
const char kLabelClass[] = "VellumarLabel";
const int kAboutButtonX = 264, kAboutButtonY = 216;  // 按钮3 in MainWindow

HWND LabelOf(HWND about) {
    for (HWND child : ChildrenOf(about)) {
        if (ClassNameOf(child) == kLabelClass) return child;
    }
    return nullptr;
}

struct AboutSearch {
    DWORD processId;
    HWND found;
};

// Visible or not: the window exists from its creation, before its created
// handler runs. The caption is read without a message, so the search does
// not wait for the window's thread.
BOOL CALLBACK MatchAbout(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<AboutSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->processId || ClassNameOf(hwnd) != kFrameworkClass) return TRUE;
    if (OwnCaptionOf(hwnd) != kAboutCaption) return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND AboutOf(DWORD processId) {
    AboutSearch search{processId, nullptr};
    EnumWindows(MatchAbout, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

bool AboutWindowProbe::Open() {
    HWND button = app_.ControlAt("Button", kAboutButtonX, kAboutButtonY);
    if (!button) return false;
    window_ = label_ = nullptr;
    PostMessageA(button, BM_CLICK, 0, 0);
    const double start = NowMs();
    // Polled tightly: the opening time is the reference for the first tick.
    while (!(window_ = AboutOf(app_.ProcessId()))) {
        if (NowMs() - start > 5000) return false;
        Sleep(1);
    }
    openedAt_ = NowMs();
    // The controls follow the window within the same creation.
    while (!(label_ = LabelOf(window_))) {
        if (NowMs() - openedAt_ > 2000) return false;
        Sleep(1);
    }
    // Read before anything else: the first tick is only 100 ms away.
    openingReadAt_ = NowMs();
    atOpening_ = {0, OwnTextOf(label_)};
    atOpening_.at = NowMs() - openedAt_;
    if (!WaitUntil([this] { return IsWindowVisible(window_) != FALSE; })) return false;
    shownAfter_ = NowMs() - openedAt_;
    return true;
}

bool AboutWindowProbe::Close() {
    HWND closing = window_;
    PostMessageA(closing, WM_CLOSE, 0, 0);
    window_ = label_ = nullptr;
    return WaitUntil([&] { return !IsWindow(closing); }) &&
           WaitUntil([&] { return IsWindowEnabled(app_.MainWindow()) != FALSE; });
}

CaptionLog AboutWindowProbe::Record(size_t stop, double untilMs) const {
    CaptionLog log;
    log.changes.push_back(atOpening_);
    double previous = NowMs(), previousRead = openingReadAt_;
    while (log.changes.size() < stop) {
        const double read = NowMs();
        std::string caption = OwnTextOf(label_);
        const double now = NowMs();
        if (caption != log.changes.back().caption) {
            log.changes.push_back({now - openedAt_, caption, previousRead - openedAt_});
        }
        previousRead = read;
        if (now - previous > log.longestGap) log.longestGap = now - previous;
        previous = now;
        if (now - openedAt_ > untilMs || !IsWindow(label_)) break;
        Sleep(1);
    }
    return log;
}

bool AboutWindowProbe::WaitForCaption(const std::string& caption, DWORD milliseconds) const {
    return WaitUntil([&] { return OwnTextOf(label_) == caption; }, milliseconds);
}

#pragma once
// The display scale a window is drawn at, and the GUI font and icons made
// for it. GetDpiForWindow (Windows 10 version 1607 on) is looked up by name;
// where it is missing, the screen's LOGPIXELSY serves, the one DPI that
// older systems give every window.

#include <windows.h>

// The window's DPI, or the screen's where user32 cannot tell.
int WindowDpi(HWND hwnd);
// The screen's LOGPIXELSY: the DPI the stock fonts are made for.
int ScreenDpi();
// A system metric (SM_CXICON, ...) at this DPI. GetSystemMetricsForDpi
// (Windows 10 version 1607 on) is looked up by name; where it is missing,
// every window has the system's DPI, whose metric GetSystemMetrics gives.
int SystemMetricAt(int index, int dpi);

// A GDI or user handle that its holder alone releases, when the holder ends
// or takes another.
template <typename HandleType, void (*Release)(HandleType) noexcept>
class Owned {
public:
    Owned() = default;
    explicit Owned(HandleType handle) : handle_(handle) {}
    ~Owned() { Free(); }
    Owned(Owned&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            Free();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    HandleType Handle() const { return handle_; }

private:
    void Free() noexcept {
        if (handle_) Release(handle_);
        handle_ = nullptr;
    }
    HandleType handle_ = nullptr;
};

void DeleteFontUnlessStock(HFONT font) noexcept;
void DestroyIconHandle(HICON icon) noexcept;

using GuiFont = Owned<HFONT, DeleteFontUnlessStock>;
using ResourceIcon = Owned<HICON, DestroyIconHandle>;

// DEFAULT_GUI_FONT's face and weight at one DPI: at the screen's DPI the
// stock font itself, at any other a font of its own.
GuiFont GuiFontAt(int dpi);
// An icon of the program's resources at one size, made for its holder
// alone; null when the resource has no such icon.
ResourceIcon LoadResourceIcon(const char* name, int size);

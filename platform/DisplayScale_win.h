#pragma once
// The display scale a window is drawn at, and the GUI font and icons made
// for it.
// GetDpiForWindow (Windows 10 version 1607 on) is looked up by name; where
// it is missing, the screen's LOGPIXELSY serves, the one DPI that older
// systems give every window.

#include <windows.h>

// The window's DPI, or the screen's where user32 cannot tell.
int WindowDpi(HWND hwnd);
// The screen's LOGPIXELSY: the DPI the stock fonts are made for.
int ScreenDpi();
// A system metric (SM_CXICON, ...) at this DPI. GetSystemMetricsForDpi
// (Windows 10 version 1607 on) is looked up by name; where it is missing,
// every window has the system's DPI, whose metric GetSystemMetrics gives.
int SystemMetricAt(int index, int dpi);

// DEFAULT_GUI_FONT's face and weight at one DPI: at the screen's DPI the
// stock font itself, at any other a font of its own, deleted when its
// holder ends or takes another.
class GuiFont {
public:
    GuiFont() = default;
    explicit GuiFont(int dpi);
    ~GuiFont() { Release(); }
    GuiFont(GuiFont&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    GuiFont& operator=(GuiFont&& other) noexcept;
    GuiFont(const GuiFont&) = delete;
    GuiFont& operator=(const GuiFont&) = delete;

    HFONT Handle() const { return handle_; }

private:
    void Release() noexcept;
    HFONT handle_ = nullptr;
};

// An icon of the program's resources at one size, made for its holder
// alone and destroyed when its holder ends or takes another.
class ResourceIcon {
public:
    ResourceIcon() = default;
    // Null when the resource has no such icon.
    ResourceIcon(const char* name, int size);
    ~ResourceIcon() { Release(); }
    ResourceIcon(ResourceIcon&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ResourceIcon& operator=(ResourceIcon&& other) noexcept;
    ResourceIcon(const ResourceIcon&) = delete;
    ResourceIcon& operator=(const ResourceIcon&) = delete;

    HICON Handle() const { return handle_; }

private:
    void Release() noexcept;
    HICON handle_ = nullptr;
};

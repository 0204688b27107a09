/*
 * Answers DPI questions for a window, and makes the stock GUI font and resource icons at a given
 * DPI. The newer user32 functions are looked up by name, and the screen's DPI stands in where they
 * are missing.
 */
#include "platform/DisplayScale_win.h"

#include "platform/SystemFunction_win.h"

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);

HFONT StockGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

int WindowDpi(HWND hwnd) {
    // Looked up once, on the first call; a null result keeps every later call on the fallback.
    static const auto getDpiForWindow = FindSystemFunction<GetDpiForWindowCall>("USER32.DLL", "GetDpiForWindow");
    const UINT dpi = getDpiForWindow ? getDpiForWindow(hwnd) : 0;
    // A zero answer, as for an invalid window, also falls back to the screen's DPI.
    return dpi ? static_cast<int>(dpi) : ScreenDpi();
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // With no screen DC, or no usable answer from it, the default of 96 is returned.
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int SystemMetricAt(int index, int dpi) {
    static const auto getSystemMetricsForDpi =
        FindSystemFunction<GetSystemMetricsForDpiCall>("USER32.DLL", "GetSystemMetricsForDpi");
    return getSystemMetricsForDpi ? getSystemMetricsForDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

// The wide LOGFONT keeps a Chinese face name whatever the ANSI code page.
GuiFont GuiFontAt(int dpi) {
    const int madeFor = ScreenDpi();
    LOGFONTW font;
    // At the stock font's own DPI, or when its LOGFONT cannot be read, the stock font itself is
    // held.
    if (dpi == madeFor || GetObjectW(StockGuiFont(), sizeof(font), &font) != sizeof(font)) {
        return GuiFont(StockGuiFont());
    }
    // A height of -12 made for 96 DPI becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, dpi, madeFor);
    HFONT scaled = CreateFontIndirectW(&font);
    // If no scaled font can be made, the holder gets the stock font, which DeleteFontUnlessStock
    // then never deletes.
    return GuiFont(scaled ? scaled : StockGuiFont());
}

void DeleteFontUnlessStock(HFONT font) noexcept {
    // Lets one GuiFont type hold either the stock font or a font of its own.
    if (font != StockGuiFont()) DeleteObject(font);
}

// Not LR_SHARED: a shared icon is for the system's own sizes, and is never
// destroyed.
ResourceIcon LoadResourceIcon(const char* name, int size) {
    // A missing icon gives a null handle, which the holder's Free skips.
    return ResourceIcon(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, 0)));
}

void DestroyIconHandle(HICON icon) noexcept { DestroyIcon(icon); }

#include "platform/InterfaceText_win.h"

#include <string>

namespace {

const UINT kInterfaceCodePage = 936;

// Decided once: the answers do not change while the program runs.
bool ShowsWide() {
    static const bool wide = GetACP() != kInterfaceCodePage && IsValidCodePage(kInterfaceCodePage);
    return wide;
}

std::wstring Wide(const char* text) {
    const int units = MultiByteToWideChar(kInterfaceCodePage, 0, text, -1, nullptr, 0);
    if (units <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(kInterfaceCodePage, 0, text, -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units) - 1);  // the NUL
    return wide;
}

}  // namespace

ATOM RegisterWindowClass(const WNDCLASSEXA& windowClass) {
    if (!ShowsWide()) return RegisterClassExA(&windowClass);
    const std::wstring name = Wide(windowClass.lpszClassName);
    WNDCLASSEXW wide = {};
    wide.cbSize = sizeof(wide);
    wide.style = windowClass.style;
    wide.lpfnWndProc = windowClass.lpfnWndProc;
    wide.cbClsExtra = windowClass.cbClsExtra;
    wide.cbWndExtra = windowClass.cbWndExtra;
    wide.hInstance = windowClass.hInstance;
    wide.hIcon = windowClass.hIcon;
    wide.hCursor = windowClass.hCursor;
    wide.hbrBackground = windowClass.hbrBackground;
    wide.lpszClassName = name.c_str();
    wide.hIconSm = windowClass.hIconSm;
    return RegisterClassExW(&wide);
}

LRESULT CALLBACK DefaultWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ShowsWide() ? DefWindowProcW(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateWindowWithText(DWORD exStyle, const char* windowClass, const char* text, DWORD style, int x, int y,
                          int width, int height, HWND parent, HINSTANCE instance, void* param) {
    if (!ShowsWide()) {
        return CreateWindowExA(exStyle, windowClass, text, style, x, y, width, height, parent, nullptr, instance,
                               param);
    }
    return CreateWindowExW(exStyle, Wide(windowClass).c_str(), Wide(text).c_str(), style, x, y, width, height,
                           parent, nullptr, instance, param);
}

void SetShownText(HWND hwnd, const char* text) {
    if (ShowsWide()) {
        SetWindowTextW(hwnd, Wide(text).c_str());
    } else {
        SetWindowTextA(hwnd, text);
    }
}

void DrawWindowText(HWND hwnd, HDC hdc, RECT& area, UINT format) {
    if (ShowsWide()) {
        const int length = GetWindowTextLengthW(hwnd);
        if (length == 0) return;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
        DrawTextW(hdc, text.c_str(), -1, &area, format);
        return;
    }
    const int length = GetWindowTextLengthA(hwnd);
    if (length == 0) return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
    DrawTextA(hdc, text.c_str(), -1, &area, format);
}

void AppendMenuText(HMENU menu, UINT_PTR command, const char* text) {
    if (ShowsWide()) {
        AppendMenuW(menu, MF_STRING, command, Wide(text).c_str());
    } else {
        AppendMenuA(menu, MF_STRING, command, text);
    }
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    if (ShowsWide()) return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), flags);
    return MessageBoxA(owner, text, caption, flags);
}

/*
 * Carries the program's code-page-936 texts to the ANSI or the wide user32 functions, as ShowsWide
 * decides once for the whole run. Each function here passes the texts unchanged on the ANSI side,
 * or converts them with Wide first. Classes registered wide must be served by
 * DefaultWindowProcedure, and DrawWindowText reads the text back in that same form.
 */
#include "platform/InterfaceText_win.h"

#include <new>
#include <string>

namespace {

const UINT kInterfaceCodePage = 936;

// Decided once: the answers do not change while the program runs.
bool ShowsWide() {
    // Narrow when the system already uses 936, and also when it lacks 936, since then nothing
    // could convert the texts.
    static const bool wide = GetACP() != kInterfaceCodePage && IsValidCodePage(kInterfaceCodePage);
    return wide;
}

// Empty when there is no memory for it: the text is then not shown, and
// no exception leaves for the window procedure that called.
std::wstring Wide(const char* text) noexcept {
    // The count includes the NUL. Zero, from a failed conversion, and one, for an empty text, both
    // give an empty string.
    const int units = MultiByteToWideChar(kInterfaceCodePage, 0, text, -1, nullptr, 0);
    if (units <= 1) return std::wstring();
    try {
        std::wstring wide(static_cast<size_t>(units), L'\0');
        MultiByteToWideChar(kInterfaceCodePage, 0, text, -1, wide.data(), units);
        // For "ab", units is 3, and the string ends at length 2.
        wide.resize(static_cast<size_t>(units) - 1);  // the NUL
        return wide;
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

// The window's own text; empty when it has none or there is no memory for it.
template <typename Char, typename Length, typename Get>
std::basic_string<Char> WindowText(HWND hwnd, Length length, Get get) noexcept {
    const int count = length(hwnd);
    if (count <= 0) return {};
    try {
        // One more unit than the length, for the NUL that the get function writes. The string is
        // then cut to the count that the get function reports as copied.
        std::basic_string<Char> text(static_cast<size_t>(count) + 1, Char());
        text.resize(static_cast<size_t>(get(hwnd, text.data(), count + 1)));
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

ATOM RegisterClassNarrowOrWide(const WNDCLASSEXA& windowClass) {
    if (!ShowsWide()) return RegisterClassExA(&windowClass);
    // The converted name must outlive RegisterClassExW, which reads it through lpszClassName.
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
    // Follows the same choice as registration, so messages to wide-registered windows keep their
    // UTF-16 text.
    return ShowsWide() ? DefWindowProcW(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateWindowWithText(DWORD exStyle, const char* windowClass, const char* text, DWORD style, int x, int y,
                          int width, int height, HWND parent, HINSTANCE instance, void* param) {
    if (!ShowsWide()) {
        return CreateWindowExA(exStyle, windowClass, text, style, x, y, width, height, parent, nullptr, instance,
                               param);
    }
    // Each converted temporary lives until the whole call returns, so its c_str stays valid for
    // CreateWindowExW.
    return CreateWindowExW(exStyle, Wide(windowClass).c_str(), Wide(text).c_str(), style, x, y, width, height, parent,
                           nullptr, instance, param);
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
        // Reads the text in the same form the window was created with, so no character is lost on
        // the way back.
        const std::wstring text = WindowText<wchar_t>(hwnd, GetWindowTextLengthW, GetWindowTextW);
        if (!text.empty()) DrawTextW(hdc, text.c_str(), -1, &area, format);
    } else {
        const std::string text = WindowText<char>(hwnd, GetWindowTextLengthA, GetWindowTextA);
        if (!text.empty()) DrawTextA(hdc, text.c_str(), -1, &area, format);
    }
}

void AppendMenuText(HMENU menu, UINT_PTR command, const char* text) {
    if (ShowsWide()) {
        AppendMenuW(menu, MF_STRING, command, Wide(text).c_str());
    } else {
        AppendMenuA(menu, MF_STRING, command, text);
    }
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    // Both texts are converted on the wide side; the narrow side passes them as they are.
    if (ShowsWide()) return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), flags);
    return MessageBoxA(owner, text, caption, flags);
}

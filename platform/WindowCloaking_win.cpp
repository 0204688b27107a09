#include "platform/WindowCloaking_win.h"

namespace {

// From dwmapi.h, which older SDKs lack.
constexpr DWORD kDwmwaCloaked = 14;

// The full path keeps a dwmapi.dll beside the program from being loaded.
WindowAttributeQuery LoadDwmGetWindowAttribute() {
    char path[MAX_PATH];
    const char name[] = "\\dwmapi.dll";
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + sizeof(name) > MAX_PATH) return nullptr;
    lstrcpyA(path + length, name);
    HMODULE dwmapi = LoadLibraryA(path);
    if (!dwmapi) return nullptr;
    return reinterpret_cast<WindowAttributeQuery>(
        reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmGetWindowAttribute")));
}

}  // namespace

WindowAttributeQuery FindDwmGetWindowAttribute() {
    static const WindowAttributeQuery query = LoadDwmGetWindowAttribute();
    return query;
}

bool IsCloaked(HWND hwnd, WindowAttributeQuery query) {
    if (!query) return false;
    DWORD cloaked = 0;
    return query(hwnd, kDwmwaCloaked, &cloaked, sizeof(cloaked)) == S_OK && cloaked != 0;
}

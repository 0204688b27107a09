/*
 * Looks up DwmGetWindowAttribute in the system folder's dwmapi.dll once, then asks it for
 * DWMWA_CLOAKED.
 */
#include "platform/WindowCloaking_win.h"

#include "platform/SystemDlls_win.h"
#include "platform/SystemFunction_win.h"

namespace {

// From dwmapi.h, which older SDKs lack.
constexpr DWORD kDwmwaCloaked = 14;

WindowAttributeQuery LoadDwmGetWindowAttribute() {
    return FunctionOf<WindowAttributeQuery>(LoadSystemDll(L"dwmapi.dll"), "DwmGetWindowAttribute");
}

}  // namespace

WindowAttributeQuery FindDwmGetWindowAttribute() {
    // The static means the DLL is loaded and searched only on the first call.
    static const WindowAttributeQuery query = LoadDwmGetWindowAttribute();
    return query;
}

bool IsCloaked(HWND hwnd, WindowAttributeQuery query) {
    if (!query) return false;
    DWORD cloaked = 0;
    return query(hwnd, kDwmwaCloaked, &cloaked, sizeof(cloaked)) == S_OK && cloaked != 0;
}

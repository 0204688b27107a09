/*
 * Wraps the layered-window user32 calls and the extended-style reads and writes that
 * SetWindowOpacity combines. SetLayeredWindowAttributes and GetLayeredWindowAttributes are looked
 * up by name on each call, so systems without them still run.
 */
#include "platform/LayeredWindow_win.h"

#include "platform/SystemFunction_win.h"

namespace {

using GetLayeredAttributesCall = BOOL(WINAPI*)(HWND, COLORREF*, BYTE*, DWORD*);

}  // namespace

SetLayeredAttributesCall FindSetLayeredWindowAttributes() {
    return FindSystemFunction<SetLayeredAttributesCall>("USER32.DLL", "SetLayeredWindowAttributes");
}

uint32_t ExtendedStyleOf(HWND hwnd) { return static_cast<uint32_t>(GetWindowLongA(hwnd, GWL_EXSTYLE)); }

void SetExtendedStyle(HWND hwnd, uint32_t exStyle) { SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle)); }

bool HasLayeredAttributes(HWND hwnd) {
    // Null where the system lacks the function; true is then returned, so the caller goes on to
    // set attributes.
    const auto getAttributes = FindSystemFunction<GetLayeredAttributesCall>("USER32.DLL", "GetLayeredWindowAttributes");
    if (!getAttributes) return true;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // Fails for a window layered through UpdateLayeredWindow, which holds no such attributes.
    return getAttributes(hwnd, &key, &alpha, &flags) != FALSE;
}

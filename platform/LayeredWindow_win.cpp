#include "platform/LayeredWindow_win.h"

SetLayeredAttributesCall FindSetLayeredWindowAttributes() {
    HMODULE user32 = GetModuleHandleA("USER32.DLL");
    if (!user32) return nullptr;
    return reinterpret_cast<SetLayeredAttributesCall>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

void ReplaceExtendedStyle(HWND hwnd, uint32_t exStyle) {
    SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle));
}

#include "platform/LayeredWindow_win.h"

#include "platform/User32Function_win.h"

SetLayeredAttributesCall FindSetLayeredWindowAttributes() {
    return FindUser32Function<SetLayeredAttributesCall>("SetLayeredWindowAttributes");
}

void ReplaceExtendedStyle(HWND hwnd, uint32_t exStyle) {
    SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle));
}

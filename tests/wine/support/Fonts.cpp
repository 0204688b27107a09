/*
 * Reads a window's font and measures the item height a list box takes from a font, using a
 * throwaway list box.
 */
#include "tests/wine/support/Fonts.h"

HFONT FontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)); }

LRESULT PlainItemHeight(HFONT font) {
    // WS_POPUP without WS_VISIBLE keeps it unshown.
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP | LBS_NOINTEGRALHEIGHT, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const LRESULT height = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    DestroyWindow(list);
    return height;
}

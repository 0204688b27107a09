#pragma once
// Fonts of windows made in this process (WM_GETFONT does not cross
// processes).

#include <windows.h>

// The font the window answers WM_GETFONT with.
HFONT FontOf(HWND hwnd);
// The item height a list box gets from this font alone.
LRESULT PlainItemHeight(HFONT font);

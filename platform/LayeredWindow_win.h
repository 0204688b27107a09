#pragma once
// Layered-window calls. Systems before Windows 2000 lack
// SetLayeredWindowAttributes, and those before XP GetLayeredWindowAttributes,
// so each is looked up by name at each use.

#include <windows.h>

#include <cstdint>

using SetLayeredAttributesCall = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
// SetLayeredWindowAttributes from USER32.DLL, or null where it is missing.
SetLayeredAttributesCall FindSetLayeredWindowAttributes();

// GetWindowLongA(GWL_EXSTYLE); 0 for a handle of no window.
uint32_t ExtendedStyleOf(HWND hwnd);
// SetWindowLongA(GWL_EXSTYLE): the whole extended style becomes exStyle.
void SetExtendedStyle(HWND hwnd, uint32_t exStyle);

// Whether GetLayeredWindowAttributes answers for the window. A layered
// window that draws itself with UpdateLayeredWindow has no such attributes.
// True where the system cannot ask (Windows 2000).
bool HasLayeredAttributes(HWND hwnd);

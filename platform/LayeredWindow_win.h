#pragma once
// Layered-window calls. Systems before Windows 2000 lack
// SetLayeredWindowAttributes, so it is looked up by name at each use.

#include <windows.h>

#include <cstdint>

using SetLayeredAttributesCall = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
// SetLayeredWindowAttributes from USER32.DLL, or null where it is missing.
SetLayeredAttributesCall FindSetLayeredWindowAttributes();

// SetWindowLongA(GWL_EXSTYLE): the whole extended style becomes exStyle.
void ReplaceExtendedStyle(HWND hwnd, uint32_t exStyle);

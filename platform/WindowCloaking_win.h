#pragma once
// Whether the desktop window manager hides a window that keeps WS_VISIBLE:
// from Windows 8 on it cloaks suspended store apps, the text input host and
// the windows of other virtual desktops. Systems before Vista have no
// dwmapi, so its function is looked up by name.

#include <windows.h>

// The form of DwmGetWindowAttribute.
using WindowAttributeQuery = HRESULT(WINAPI*)(HWND hwnd, DWORD attribute, void* value, DWORD size);

// DwmGetWindowAttribute from the system folder's dwmapi.dll, looked up once;
// null where the library or the function is missing.
WindowAttributeQuery FindDwmGetWindowAttribute();

// True only when the query answers for the window with a non-zero
// DWMWA_CLOAKED; a null query or a failed call counts as not cloaked.
bool IsCloaked(HWND hwnd, WindowAttributeQuery query);

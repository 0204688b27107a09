#pragma once
// The visible top-level windows, their titles, and the list of them that
// MainWindow shows. Runs on the user-interface thread only.

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/base/Text.h"
#include "platform/ListBox_win.h"
#include "platform/WindowCloaking_win.h"

// The layout name of MainWindow's list of windows.
constexpr const char k列表框1[] = "列表框1";

// Decimal texts of every top-level window whose style has WS_VISIBLE and
// that the query does not report cloaked, in EnumWindows order (topmost
// first). Not re-entrant.
TextArray EnumerateVisibleWindows(WindowAttributeQuery cloakQuery = FindDwmGetWindowAttribute());
// The window's title in UTF-16, exactly as the window gives it; empty when
// the handle is no window, the window has no title, no buffer could be
// had, or the window did not answer within the bound (one second for both
// requests).
std::wstring GetWindowTitle(int32_t handle);
// Refills the list: one entry per visible titled window, the lowest of them
// in Z order left out, the newest insert on top, each carrying its handle as
// item value; no entry selected after. The list is drawn once, when it is
// complete.
void RefreshWindowList(HWND listBox);
// The item value of the selected entry; -1 when none is selected.
int32_t SelectedWindowHandle(HWND listBox);

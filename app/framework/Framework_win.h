#pragma once
// The user-interface framework: its start and shutdown, the message loops,
// modal windows, the keys a window handles before its controls. Windows
// themselves are built from layouts in Window_win.h.

#include <windows.h>

#include "app/framework/Window_win.h"

// Registers the window classes and makes the hidden owner window.
void StartFramework();
// Runs the exit routine, then releases the framework's own state.
void ShutDownFramework();

// Opens a window owned by the hidden owner, disables the other open
// top-level windows and runs a nested loop until it has been destroyed.
void OpenModal(const WindowLayout& layout);

// Sets the loop-started flag and dispatches messages until WM_QUIT; returns
// at once when no window is open.
void RunMessageLoop();

#pragma once
// The program's own texts (code page 936) on their way to the screen, and
// the one place that chooses how. Where the system's ANSI code page is 936
// they go to the ANSI functions as they are. On any other system that has
// code page 936 they are converted to UTF-16 and go to the wide functions,
// and the program's window classes are registered wide so that their windows
// keep that text. Without code page 936 they go to the ANSI functions as
// they are. Texts are NUL-terminated, as the ANSI functions take them.

#include <windows.h>

// RegisterClassExA, or RegisterClassExW with the same fields.
ATOM RegisterClassNarrowOrWide(const WNDCLASSEXA& windowClass);
// DefWindowProc in the form the program's classes were registered with.
LRESULT CALLBACK DefaultWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// CreateWindowExA, or CreateWindowExW with the class name and text
// converted; the text is the window's caption.
HWND CreateWindowWithText(DWORD exStyle, const char* windowClass, const char* text, DWORD style, int x, int y,
                          int width, int height, HWND parent, HINSTANCE instance, void* param);
// SetWindowTextA, or SetWindowTextW of the converted text.
void SetShownText(HWND hwnd, const char* text);
// DrawTextA or DrawTextW of the window's own text into the area, in the
// form its class was registered with; nothing when it has none.
void DrawWindowText(HWND hwnd, HDC hdc, RECT& area, UINT format);
// AppendMenuA, or AppendMenuW with the text converted, of a text item with
// this command.
void AppendMenuText(HMENU menu, UINT_PTR command, const char* text);
// MessageBoxA, or MessageBoxW with both texts converted; its result.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags);

#pragma once
// The list box operations the window list rests on: each one or two
// messages. Positions are 0-based; item values are 32-bit. Entries are
// UTF-16, so that other programs' titles keep every character; an ANSI
// reader of the list box is given them in the ANSI code page.

#include <windows.h>

#include <cstdint>
#include <string>

// A list box (style WS_CHILD and more) that holds its entries in UTF-16,
// whatever the ANSI code page; null when it cannot be created.
HWND CreateListBox(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent);
// LB_RESETCONTENT: no entries and no selection afterwards.
void ClearListBox(HWND listBox);
// Puts an entry at exactly that position and stores its item value.
// Returns the entry's position, or -1 for a negative position or an entry
// the list box refused.
int32_t InsertListEntry(HWND listBox, int32_t position, const std::wstring& text, int32_t itemValue = 0);
// False when the list box had no entry there.
bool DeleteListEntry(HWND listBox, int32_t position);
// The item value at a position; -1 when the position holds no entry.
int32_t ListItemValue(HWND listBox, int32_t position);
// Position of the selected entry, -1 when none is selected.
int32_t ListSelection(HWND listBox);
// Where a menu opened from the keyboard belongs, in screen coordinates: the
// left end of the selected entry's row, half-way down it; the top-left
// corner of the list's client area when no entry is selected or that row
// is out of view.
POINT MenuPlaceForSelection(HWND listBox);

// Holds back the list box's drawing while it is emptied and refilled: with
// redraw on, it repaints itself and its scroll bar after every insert, which
// costs more than the whole refill. Redraw comes back on when the pause ends,
// whichever way its scope is left, and the list, frame and scroll bar
// included, is then repainted once. A hidden list box is left alone, as
// turning redraw on would show it.
class ListRedrawPause {
public:
    explicit ListRedrawPause(HWND listBox);
    ~ListRedrawPause();
    ListRedrawPause(const ListRedrawPause&) = delete;
    ListRedrawPause& operator=(const ListRedrawPause&) = delete;

private:
    HWND paused_;  // nullptr when the list box was hidden
};

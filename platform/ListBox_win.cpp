/*
 * Puts the window list's list-box messages behind small functions with 0-based positions and -1
 * for failure. The list box is created wide, so entries keep their UTF-16 text. ListRedrawPause
 * brackets a clear and refill so that the list repaints once, at the end.
 */
#include "platform/ListBox_win.h"

HWND CreateListBox(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent) {
    // Creating the system LISTBOX class through the wide function is what makes it hold its
    // entries in UTF-16.
    return CreateWindowExW(exStyle, L"LISTBOX", L"", style, x, y, width, height, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void ClearListBox(HWND listBox) { SendMessageA(listBox, LB_RESETCONTENT, 0, 0); }

int32_t InsertListEntry(HWND listBox, int32_t position, const std::wstring& text, int32_t itemValue) {
    // LB_INSERTSTRING with -1 would append at the end instead, so negative positions are refused
    // here.
    if (position < 0) return -1;
    const LRESULT at =
        SendMessageW(listBox, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str()));
    // Both LB_ERR and LB_ERRSPACE are negative, so either one returns -1 before any item value is
    // set.
    if (at < 0) return -1;
    SendMessageA(listBox, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(itemValue));
    return static_cast<int32_t>(at);
}

bool DeleteListEntry(HWND listBox, int32_t position) {
    return SendMessageA(listBox, LB_DELETESTRING, static_cast<WPARAM>(position), 0) != LB_ERR;
}

int32_t ListItemValue(HWND listBox, int32_t position) {
    if (position < 0) return -1;
    // A position past the last entry gives -1 without sending LB_GETITEMDATA.
    if (position >= SendMessageA(listBox, LB_GETCOUNT, 0, 0)) return -1;
    return static_cast<int32_t>(SendMessageA(listBox, LB_GETITEMDATA, static_cast<WPARAM>(position), 0));
}

int32_t ListSelection(HWND listBox) { return static_cast<int32_t>(SendMessageA(listBox, LB_GETCURSEL, 0, 0)); }

POINT MenuPlaceForSelection(HWND listBox) {
    POINT place = {0, 0};
    RECT client, row;
    GetClientRect(listBox, &client);
    const int32_t selected = ListSelection(listBox);
    if (selected >= 0 && SendMessageA(listBox, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                      reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
        const POINT middle = {row.left, (row.top + row.bottom) / 2};
        // A row scrolled out of view fails the test, so place stays at the client corner.
        if (PtInRect(&client, middle)) place = middle;
    }
    // Converts the fallback point too, giving the list's top-left corner in screen coordinates.
    ClientToScreen(listBox, &place);
    return place;
}

// The visibility is read before WM_SETREDRAW FALSE clears it, so only a list box that was shown is
// paused.
ListRedrawPause::ListRedrawPause(HWND listBox)
    : paused_(GetWindowLongA(listBox, GWL_STYLE) & WS_VISIBLE ? listBox : nullptr) {
    // Redraw off also clears WS_VISIBLE until it is turned on again.
    if (paused_) SendMessageA(paused_, WM_SETREDRAW, FALSE, 0);
}

ListRedrawPause::~ListRedrawPause() {
    if (!paused_) return;
    SendMessageA(paused_, WM_SETREDRAW, TRUE, 0);
    // RDW_FRAME takes in the non-client scroll bar, and RDW_ERASE takes in the background behind
    // emptied rows.
    RedrawWindow(paused_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

/*
 * Registers and drives the framework's two private control classes. A label keeps its text colour,
 * back colour and font in three pointer-sized window slots, paints everything itself in WM_PAINT
 * and draws its window text there. A timer is an invisible window that keeps its period in its one
 * slot and passes each WM_TIMER to the handler given to RegisterControlClasses. ControlClassName
 * maps each control kind to the class a window creates it with.
 */
#include "app/framework/Controls_win.h"

#include <commctrl.h>

#include "app/base/Boundary.h"
#include "platform/InterfaceText_win.h"

namespace {

const char kLabelClass[] = "VellumarLabel";
const char kTimerClass[] = "VellumarTimer";
const UINT_PTR kTimerId = 1;
// Stays null until RegisterControlClasses; ticks arriving before then are dropped.
TimerRaised TimerRaisedHandler = nullptr;

// Label window bytes: text colour, back colour, font.
enum LabelSlot { kTextColour = 0, kBackColour = 1, kFont = 2, kLabelSlots = 3 };

// Slot index times pointer size is the byte offset: kFont sits 16 bytes in on 64-bit Windows.
LONG_PTR LabelSlotValue(HWND label, LabelSlot slot) { return GetWindowLongPtrA(label, slot * sizeof(LONG_PTR)); }

void SetLabelSlot(HWND label, LabelSlot slot, LONG_PTR value) {
    SetWindowLongPtrA(label, slot * sizeof(LONG_PTR), value);
}

void PaintLabel(HWND label, HDC hdc) {
    RECT area;
    GetClientRect(label, &area);
    FillWithColour(hdc, area, static_cast<COLORREF>(LabelSlotValue(label, kBackColour)));
    SetTextColor(hdc, static_cast<COLORREF>(LabelSlotValue(label, kTextColour)));
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ previous = SelectObject(hdc, reinterpret_cast<HFONT>(LabelSlotValue(label, kFont)));
    // No DT_NOPREFIX: an ampersand marks a mnemonic, as in any static text.
    DrawWindowText(label, hdc, area, DT_NOCLIP | DT_LEFT | DT_WORDBREAK | DT_VCENTER);
    // Puts the DC's own font back before EndPaint.
    SelectObject(hdc, previous);
}

LRESULT OnLabelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole label
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        PaintLabel(hwnd, hdc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_SETFONT:
        SetLabelSlot(hwnd, kFont, static_cast<LONG_PTR>(wParam));
        // Redraws only when asked; the framework's ApplyFont passes FALSE.
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LabelSlotValue(hwnd, kFont);
    }
    return DefaultWindowProcedure(hwnd, message, wParam, lParam);
}

// A boundary, as every window procedure is, though nothing here throws
// today: painting draws nothing when its caption cannot be allocated.
LRESULT CALLBACK LabelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunAtBoundary(kLabelClass, [&] { return OnLabelMessage(hwnd, message, wParam, lParam); });
}

LRESULT CALLBACK TimerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        // Only the one timer id this control sets is forwarded.
        if (wParam == kTimerId && TimerRaisedHandler) TimerRaisedHandler(hwnd);
        return 0;
    // A destroyed timer control leaves no timer running.
    case WM_DESTROY: KillTimer(hwnd, kTimerId); return 0;
    }
    return DefaultWindowProcedure(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterControlClasses(TimerRaised raised) {
    TimerRaisedHandler = raised;
    RegisterWindowClass(kLabelClass, LabelProcedure, 0, kLabelSlots * sizeof(LONG_PTR));
    // Window slots start at zero, so a new timer's stored period is 0, meaning stopped, and a new
    // label's colours are black until SetLabelColours.
    RegisterWindowClass(kTimerClass, TimerProcedure, 0, sizeof(LONG_PTR));
}

void RegisterWindowClass(const char* name, WNDPROC procedure, UINT style, int extraBytes) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = extraBytes;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassNarrowOrWide(windowClass);
}

const char* ControlClassName(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return "BUTTON";
    case ControlKind::ListBox: return "LISTBOX";
    case ControlKind::TrackBar: return TRACKBAR_CLASSA;
    case ControlKind::Label: return kLabelClass;
    case ControlKind::Timer: return kTimerClass;
    }
    // Reached only for a value outside the enumeration.
    return "STATIC";
}

void SetLabelColours(HWND label, COLORREF text, COLORREF back) {
    SetLabelSlot(label, kTextColour, static_cast<LONG_PTR>(text));
    SetLabelSlot(label, kBackColour, static_cast<LONG_PTR>(back));
}

void FillWithColour(HDC hdc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &area, brush);
    // Each fill makes and deletes its own brush, so no GDI object is kept.
    DeleteObject(brush);
}

void SetLabelCaption(HWND label, const Text& caption) {
    SetShownText(label, caption.c_str());
    InvalidateRect(label, nullptr, TRUE);
}

void SetTimerPeriod(HWND timerControl, int32_t milliseconds) {
    // Negative periods count as 0, so -5 stops the timer just as 0 does.
    if (milliseconds < 0) milliseconds = 0;
    const LONG_PTR current = GetWindowLongPtrA(timerControl, 0);
    if (milliseconds == current) return;  // the running countdown goes on
    // From 80 to 3000: the 80 ms timer is killed, one of 3000 ms is set and 3000 stored; a later
    // 3000 returns above without touching the countdown.
    if (current > 0) KillTimer(timerControl, kTimerId);
    if (milliseconds > 0) SetTimer(timerControl, kTimerId, milliseconds, nullptr);
    SetWindowLongPtrA(timerControl, 0, milliseconds);
}

#pragma once
// The framework's own controls, the label drawn by the program and the
// invisible timer, and the window classes of every control kind. Knows
// nothing of layouts: a timer reports its period through the handler given
// at registration.

#include <windows.h>

#include <cstdint>

#include "app/base/Text.h"

enum class ControlKind { PushButton, ListBox, TrackBar, Label, Timer };

using TimerRaised = void (*)(HWND timerControl);

void RegisterControlClasses(TimerRaised raised);
// A window class of this module with the arrow cursor and no background brush.
void RegisterWindowClass(const char* name, WNDPROC procedure, UINT style, int extraBytes);
const char* ControlClassName(ControlKind kind);
void SetLabelColours(HWND label, COLORREF text, COLORREF back);
// Paints the rectangle in one colour, as a window's or a label's background.
void FillWithColour(HDC hdc, const RECT& area, COLORREF colour);

// The timer control's period in milliseconds: a new positive period
// restarts the countdown, the same one leaves it running, 0 or less stops.
void SetTimerPeriod(HWND timerControl, int32_t milliseconds);
// Stores the label's caption and repaints it.
void SetLabelCaption(HWND label, const Text& caption);

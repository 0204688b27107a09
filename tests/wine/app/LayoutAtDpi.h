#pragma once
// What the two windows must be at one DPI, from their figures at 96 DPI;
// the checks read fonts, so they run in the process that made the window.

#include <windows.h>

#include <string>
#include <vector>

#include "app/framework/Framework_win.h"
#include "tests/wine/support/LayoutFigures.h"

// MulDiv of each figure: the place the control must have at this DPI.
RECT ScaledPlace(const ControlFigure& figure, int dpi);
// Whether each edge lies within slack pixels of the expected one.
bool Near(const RECT& actual, const RECT& expected, int slack);
// "(left, top) width x height", for failure messages.
std::string Describe(const RECT& r);

// The screen's LOGPIXELSY, for which the stock fonts are made.
int LogPixelsY();

// The checks at this DPI of a window made in this process: every control
// within 1 pixel of its scaled figure; DEFAULT_GUI_FONT's face and weight at
// this DPI on the window and its controls, the label's and the buttons' own;
// the list's item height that of its font plus 1 at 96 DPI; the icons at
// this DPI's sizes; MainWindow's client height 247 at 96 DPI; each button's
// caption and each credit line in the label fit inside them.
void ExpectLaidOutAt(const Window& window, int dpi);

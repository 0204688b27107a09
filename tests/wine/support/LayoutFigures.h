#pragma once
// MainWindow's and the About window's controls as their layouts place them
// at 96 DPI, written out again here so that a layout or a scaling that
// drifts is caught.

#include <windows.h>

#include <vector>

struct ControlFigure {
    const char* name;         // layout name
    const char* windowClass;  // as GetClassName gives it
    const char* caption;      // CP936 bytes
    int x, y, width, height;  // at 96 DPI, client coordinates
    DWORD style = 0;          // these bits at least
    DWORD exStyle = 0;        // WS_EX_CLIENTEDGE or 0
};
// The five controls: 按钮3, 按钮2, 按钮1, 滑块条1, 列表框1.
extern const std::vector<ControlFigure> kMainWindowFigures;
// The label; the timer is never shown.
extern const std::vector<ControlFigure> kAboutWindowFigures;

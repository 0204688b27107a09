#pragma once
// MainWindow's slider and preset handlers. Each reads the selection of
// 列表框1 when it runs and applies an alpha to that window.

#include "app/framework/Framework_win.h"

// The layout name of MainWindow's opacity slider.
constexpr const char k滑块条1[] = "滑块条1";

// WM_HSCROLL from 滑块条1 with the code from LOWORD(wParam): every code but
// TB_ENDTRACK applies 255 - position.
void 滑块条1_Scroll(Window& window, int notificationCode);
// The pop-up menu presets: alpha 122 and 255.
void 半透明_Click(Window& window);
void 恢复_Click(Window& window);

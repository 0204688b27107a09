/*
 * Lists the expected class, caption, place, size and style bits of each control of MainWindow and
 * of the About window.
 */
#include "tests/wine/support/LayoutFigures.h"

#include <commctrl.h>

namespace {

const DWORD kControlBits = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
const DWORD kButtonBits = kControlBits | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
const DWORD kSliderBits = kControlBits | TBS_AUTOTICKS | TBS_NOTICKS;
const DWORD kListBits = kControlBits | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

}  // namespace

// The controls stack without gaps: the list box runs from y 8 to 192, the slider from 192 to 216,
// and the buttons start at 216.
const std::vector<ControlFigure> kMainWindowFigures = {
    {"按钮3", "Button", "关于程序", 264, 216, 80, 24, kButtonBits},
    {"按钮2", "Button", "帮助注意", 148, 216, 80, 24, kButtonBits},
    {"按钮1", "Button", "刷新列表", 34, 216, 80, 24, kButtonBits},
    {"滑块条1", TRACKBAR_CLASSA, "", 8, 192, 360, 24, kSliderBits},
    {"列表框1", "ListBox", "", 8, 8, 360, 184, kListBits, WS_EX_CLIENTEDGE},
};

const std::vector<ControlFigure> kAboutWindowFigures = {
    {"标签", "VellumarLabel", "", 8, 8, 328, 61},
};

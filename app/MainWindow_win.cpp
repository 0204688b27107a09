#include "app/MainWindow_win.h"

#include <commctrl.h>

#include "about/AboutWindow_win.h"
#include "app/HelpText.h"
#include "opacity/OpacityControls_win.h"
#include "platform/InterfaceText_win.h"
#include "platform/ListBox_win.h"
#include "winlist/WindowList_win.h"

namespace {

constexpr const char k按钮1[] = "按钮1";
constexpr const char k按钮2[] = "按钮2";
constexpr const char k按钮3[] = "按钮3";

// Shows the window, which the framework has given the client height its
// controls were placed for, and fills the list, MainWindow now among them.
void MainWindow_Created(Window& window) {
    ShowWindow(window.Handle(), SW_SHOW);
    RefreshWindowList(window.Control(k列表框1));
}

void 按钮1_Click(Window& window) { RefreshWindowList(window.Control(k列表框1)); }

// A task-modal box enables the program's windows again only after it has
// gone, so none of them could take the activation when it went: this window
// takes it back, and with it the focus goes to the control that had it.
void 按钮2_Click(Window& window) {
    ShowMessageBox(nullptr, HelpText.c_str(), HelpCaption.c_str(), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    SetForegroundWindow(window.Handle());
}

void 按钮3_Click(Window&) { OpenModal(AboutWindowLayout()); }

// The menu opens at the cursor as read now, not where the press happened.
void 列表框1_RightButtonDown(Window& window) {
    POINT cursor;
    GetCursorPos(&cursor);
    const int x = cursor.x;
    GetCursorPos(&cursor);
    const int y = cursor.y;
    window.TrackPopupMenuAt(x, y);
}

// Shift+F10 or the Menu key: the same menu, at the selected entry.
void 列表框1_MenuKey(Window& window) {
    const POINT place = MenuPlaceForSelection(window.Control(k列表框1));
    window.TrackPopupMenuAt(place.x, place.y);
}

const DWORD kButtonStyle = WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;

WindowLayout MakeMainWindowLayout() {
    return {
        .name = "MainWindow",
        .caption = "Vellumar",
        .width = 382,
        .height = 272,
        .clientHeight = 247,  // 7 pixels below the buttons
        .style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
        .backgroundSysColour = COLOR_BTNFACE,
        .visibleAtCreation = false,  // the created handler shows it
        .topmost = false,
        .keyboardNavigation = true,
        // clang-format off
        .controls = {
            {.name = k按钮3, .kind = ControlKind::PushButton, .x = 264, .y = 216, .width = 80, .height = 24,
             .caption = "关于程序", .style = kButtonStyle, .clicked = 按钮3_Click},
            {.name = k按钮2, .kind = ControlKind::PushButton, .x = 148, .y = 216, .width = 80, .height = 24,
             .caption = "帮助注意", .style = kButtonStyle, .clicked = 按钮2_Click},
            {.name = k按钮1, .kind = ControlKind::PushButton, .x = 34, .y = 216, .width = 80, .height = 24,
             .caption = "刷新列表", .style = kButtonStyle, .clicked = 按钮1_Click},
            {.name = k滑块条1, .kind = ControlKind::TrackBar, .x = 8, .y = 192, .width = 360, .height = 24,
             .style = WS_TABSTOP | TBS_AUTOTICKS | TBS_NOTICKS, .rangeMin = 1, .rangeMax = 255, .position = 1,
             .scrolled = 滑块条1_Scroll},
            {.name = k列表框1, .kind = ControlKind::ListBox, .x = 8, .y = 8, .width = 360, .height = 184,
             .style = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
             .exStyle = WS_EX_CLIENTEDGE, .rightButtonDown = 列表框1_RightButtonDown,
             .menuKey = 列表框1_MenuKey},
        },
        // clang-format on
        .tabOrder = {k列表框1, k滑块条1, k按钮1, k按钮2, k按钮3},
        .popupMenu = {{"半透明", 半透明_Click}, {"恢复", 恢复_Click}},
        .created = MainWindow_Created,
    };
}

}  // namespace

const WindowLayout& MainWindowLayout() {
    static const WindowLayout layout = MakeMainWindowLayout();
    return layout;
}

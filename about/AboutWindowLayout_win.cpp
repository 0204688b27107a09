/*
 * Builds AboutWindow's layout: a 349 by 103 black, topmost window that Esc does not close, holding
 * the green-on-black credits label and the timer whose tick types them, wired to the created and
 * closing handlers.
 */
#include "about/AboutWindowLayout_win.h"

#include "about/AboutWindow_win.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);

WindowLayout MakeAboutWindowLayout() {
    return {
        .name = "AboutWindow",
        .caption = "关于程序",
        .width = 349,
        .height = 103,
        .style = WS_CAPTION | WS_SYSMENU,
        .backgroundSysColour = -1,
        .background = kBlack,
        .visibleAtCreation = true,
        .topmost = true,
        .keyboardNavigation = false,  // Esc does not close it
        .controls = {
            {.name = "时钟1", .kind = ControlKind::Timer, .x = 56, .y = 88, .width = 26, .height = 26,
             .tick = 时钟1_Tick},
            {.name = "标签", .kind = ControlKind::Label, .x = 8, .y = 8, .width = 328, .height = 61,
             .textColour = kGreen, .backColour = kBlack},
        },
        .created = AboutWindow_Created,
        .destroying = AboutWindow_Closing,
    };
}

}  // namespace

const WindowLayout& AboutWindowLayout() {
    // Built on the first call and kept, so every caller gets the same object; OpenWindow matches
    // an open window to its layout by this address.
    static const WindowLayout layout = MakeAboutWindowLayout();
    return layout;
}

/*
 * Turns slider moves and menu presets into an alpha for whichever window is selected in 列表框1 at
 * that moment.
 */
#include "opacity/OpacityControls_win.h"

#include "opacity/Alpha.h"
#include "opacity/WindowOpacity_win.h"
#include "platform/Trackbar_win.h"
#include "winlist/WindowList_win.h"

namespace {

// Read afresh on every call, so a new selection between two slider steps takes the next step.
void ApplyToSelected(Window& window, int32_t alpha) {
    SetWindowOpacity(SelectedWindowHandle(window.Control(k列表框1)), alpha);
}

}  // namespace

void 滑块条1_Scroll(Window& window, int notificationCode) {
    if (!ScrollCodeActs(notificationCode)) return;
    // A position of 55, say, reaches the window as alpha 200.
    const int32_t position = TrackbarPosition(window.Control(k滑块条1));
    ApplyToSelected(window, AlphaFromPosition(kSliderMaximum, position));
}

void 半透明_Click(Window& window) { ApplyToSelected(window, kSemiTransparentAlpha); }

void 恢复_Click(Window& window) { ApplyToSelected(window, kOpaqueAlpha); }

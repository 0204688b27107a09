/*
 * Starts and stops the framework and runs its message loops. Every message a loop takes first
 * passes PreDispatch, where navigation keys and right-button handlers run, and is dispatched only
 * if not handled there; timer ticks come back through RaiseTick. StartFramework must come before
 * any window is made, as it registers the classes and makes the hidden owner that OpenModal gives
 * modal windows. ShutDownFramework runs the exit routine, then destroys that owner.
 */
#include "app/framework/Framework_win.h"

#include <commctrl.h>

#include "app/base/ExitRoutine.h"
#include "app/base/Fatal.h"
#include "app/framework/Controls_win.h"
#include "platform/InterfaceText_win.h"

namespace {

const char kOwnerClass[] = "VellumarOwner";

HWND HiddenOwner = nullptr;

// GetKeyState's high bit, set while the key is down, makes the SHORT negative.
bool Held(int key) { return GetKeyState(key) < 0; }

// Keys the window handles before the focused control sees them; only with
// exactly the modifiers named, and only while the window is enabled.
bool HandleKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // The root ancestor maps a key pressed in a control to its top-level window.
    Window* window = OpenWindowOf(GetAncestor(msg.hwnd, GA_ROOT));
    if (!window || !window->Layout().keyboardNavigation || !IsWindowEnabled(window->Handle())) return false;
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL), alt = Held(VK_MENU);
    if (ctrl || alt) return false;
    switch (msg.wParam) {
    case VK_ESCAPE:
        if (shift) return false;
        SendMessageA(window->Handle(), WM_CLOSE, 0, 0);
        return true;
    case VK_TAB: window->MoveFocus(shift ? -1 : 1); return true;
    case VK_RETURN:  // no default button
    // Enter and F1 without Shift are swallowed and do nothing; with Shift they reach the control.
    case VK_F1: return !shift;
    }
    return false;
}

// The message loops are a boundary too: the keys and the right-button
// handler run here, before any window procedure.
bool PreDispatch(const MSG& msg) {
    if (FatalErrorBegun()) return false;
    if (RunHandler("the message loop", [&] { return HandleKey(msg); })) return true;
    if (msg.message != WM_RBUTTONDOWN) return false;
    const ControlLayout* control = nullptr;
    Window* owner = OwnerOfControl(msg.hwnd, &control);
    // The handler runs before the control gets the press, which is still dispatched afterwards.
    if (owner && control->rightButtonDown) {
        RunHandler(owner->Layout().name, [&] { control->rightButtonDown(*owner); });
    }
    return false;
}

void Dispatch(const MSG& msg) {
    if (PreDispatch(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// The timer control's window procedure calls this for WM_TIMER: a boundary
// like the window procedure.
void RaiseTick(HWND timerControl) {
    if (FatalErrorBegun()) return;
    const ControlLayout* control = nullptr;
    Window* owner = OwnerOfControl(timerControl, &control);
    // Ticks from a timer that no open window lists, or one without a tick handler, are dropped.
    if (!owner || !control->tick) return;
    RunHandler(owner->Layout().name, [&] { control->tick(*owner); });
}

}  // namespace

void StartFramework() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Window::RegisterClass();
    RegisterWindowClass(kOwnerClass, DefaultWindowProcedure, 0, 0);
    RegisterControlClasses(RaiseTick);
    // The owner is made once, even when StartFramework runs again.
    if (HiddenOwner) return;
    HiddenOwner = CreateWindowWithText(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
}

void ShutDownFramework() {
    RunExitRoutine();
    if (HiddenOwner) DestroyWindow(HiddenOwner);
    HiddenOwner = nullptr;
}

void OpenModal(const WindowLayout& layout) {
    // A second request for an open layout brings that window forward instead of making another.
    if (Window* open = OpenWindow(layout)) {
        if (IsIconic(open->Handle())) {
            ShowWindow(open->Handle(), SW_RESTORE);
        } else {
            SetActiveWindow(open->Handle());
        }
        return;
    }
    Window* modal = CreateFromLayout(layout, HiddenOwner);
    if (!modal) return;
    HWND hwnd = modal->Handle();
    modal->DisableOthers();
    MSG msg;
    // Loops until the modal window is destroyed, as its OnClose does.
    while (IsWindow(hwnd)) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
            return;
        }
        if (got < 0) return;
        Dispatch(msg);
    }
}

void RunMessageLoop() {
    QuitWhenTheLastWindowCloses();
    // If a created handler already closed every window, no WM_QUIT would ever come.
    if (!AnyWindowOpen()) return;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
}

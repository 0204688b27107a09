#include "app/framework/Framework_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "app/base/Boundary.h"
#include "app/base/ExitRoutine.h"
#include "app/base/Fatal.h"
#include "app/framework/Controls_win.h"
#include "platform/InterfaceText_win.h"
#include "platform/ListBox_win.h"

namespace {

const char kWindowClass[] = "VellumarWindow";
const char kOwnerClass[] = "VellumarOwner";
const int kFirstMenuCommand = 1;

HWND HiddenOwner = nullptr;
bool LoopStarted = false;
// Every window made, open or closed. A handler may wait in a nested loop
// (a message box, a menu, a modal window, a request to another program)
// while its window is closed from outside; so a closed window's object,
// which reports no handle any more, is freed only once no handler runs.
std::vector<std::unique_ptr<Window>> Windows;
int HandlersRunning = 0;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

Window* WindowOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (auto& window : Windows) {
        if (window->Handle() == hwnd) return window.get();
    }
    return nullptr;
}

bool AnyWindowOpen() {
    return std::any_of(Windows.begin(), Windows.end(), [](auto& window) { return window->Handle() != nullptr; });
}

// Frees the objects of the windows that are gone, or never came to be.
void FreeClosedWindows() noexcept {
    Windows.erase(std::remove_if(Windows.begin(), Windows.end(), [](auto& window) { return !window->Handle(); }),
                  Windows.end());
}

// Lives while a handler, or anything that may run one, runs: windows
// closed meanwhile are freed once the outermost has ended.
class HandlerScope {
public:
    HandlerScope() noexcept { ++HandlersRunning; }
    ~HandlerScope() {
        if (--HandlersRunning == 0) FreeClosedWindows();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

template <typename Body>
auto RunHandler(const char* boundary, Body body) noexcept -> decltype(body()) {
    HandlerScope scope;
    return RunAtBoundary(boundary, body);
}

bool Held(int key) { return GetKeyState(key) < 0; }

}  // namespace

// Builds windows from layouts and runs their window procedure.
class WindowFactory {
public:
    static Window* Create(const WindowLayout& layout, HWND owner);
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void DisableOthersFor(Window& modal);
    static bool PreDispatch(const MSG& msg);
    static const ControlLayout* ControlLayoutOf(HWND control, Window** owner);

private:
    static RECT CentredPlace(const Window& window);
    static RECT ControlPlace(const Window& window, size_t index);
    static void CreateControls(Window& window);
    static void SetUpControls(Window& window);
    static void ApplyFont(Window& window);
    static void OnDpiChanged(Window& window, int dpi, const RECT& suggested);
    static LRESULT OnMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT OnCommand(Window& window, WPARAM wParam, LPARAM lParam);
    static void OnScroll(Window& window, WPARAM wParam, LPARAM lParam);
    static bool OnMenuKey(Window& window, WPARAM wParam, LPARAM lParam);
    static const ControlLayout* LayoutOfChild(const Window& window, HWND control);
    static void OnClose(Window& window);
    static void OnNcDestroy(Window& window);
    static void PaintBackground(Window& window, HDC hdc);
    static bool HandleKey(const MSG& msg);
    static void MoveFocus(Window& window, int step);
    static void RememberFocus(Window& window);
    static void RestoreFocus(Window& window);
};

HWND Window::Control(const char* name) const {
    if (!hwnd_) return nullptr;
    for (size_t i = 0; i < layout_.controls.size(); ++i) {
        if (Text(layout_.controls[i].name) == name) return controls_[i];
    }
    return nullptr;
}

void Window::TrackPopupMenuAt(int x, int y) {
    if (!hwnd_) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (size_t i = 0; i < layout_.popupMenu.size(); ++i) {
        AppendMenuText(menu, kFirstMenuCommand + i, layout_.popupMenu[i].caption);
    }
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
}

Window* WindowFactory::Create(const WindowLayout& layout, HWND owner) {
    Windows.push_back(std::unique_ptr<Window>(new Window(layout)));
    Window* window = Windows.back().get();
    window->dpi_ = ScreenDpi();
    const RECT first = CentredPlace(*window);
    HWND hwnd = CreateWindowWithText(0, kWindowClass, layout.caption, layout.style, first.left, first.top,
                                     first.right - first.left, first.bottom - first.top, owner, Instance(), window);
    if (!hwnd) return nullptr;  // its object goes once no handler runs
    // The monitor's DPI can be asked only once the window exists; it is
    // still hidden, so it is never shown at a scale other than its own.
    window->dpi_ = WindowDpi(hwnd);
    const RECT centred = CentredPlace(*window);
    SetWindowPos(hwnd, nullptr, centred.left, centred.top, centred.right - centred.left, centred.bottom - centred.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (layout.topmost) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    HANDLE bigIcon = LoadImageA(Instance(), "DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                GetSystemMetrics(SM_CYICON), LR_SHARED);
    HANDLE smallIcon = LoadImageA(Instance(), "DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    CreateControls(*window);
    SetUpControls(*window);
    ApplyFont(*window);
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        if (layout.controls[i].kind != ControlKind::Timer) ShowWindow(window->controls_[i], SW_SHOWNA);
    }
    if (layout.created) layout.created(*window);
    if (layout.visibleAtCreation && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? window : nullptr;
}

// The layout's outer size at the window's DPI, centred on the screen.
RECT WindowFactory::CentredPlace(const Window& window) {
    const int width = window.Scaled(window.layout_.width);
    const int height = window.Scaled(window.layout_.height);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return {left, top, left + width, top + height};
}

// The control's place and size at the window's DPI, in client coordinates.
RECT WindowFactory::ControlPlace(const Window& window, size_t index) {
    const ControlLayout& control = window.layout_.controls[index];
    const int left = window.Scaled(control.x), top = window.Scaled(control.y);
    return {left, top, left + window.Scaled(control.width), top + window.Scaled(control.height)};
}

void WindowFactory::CreateControls(Window& window) {
    for (size_t i = 0; i < window.layout_.controls.size(); ++i) {
        const ControlLayout& control = window.layout_.controls[i];
        const RECT place = ControlPlace(window, i);
        const int width = place.right - place.left, height = place.bottom - place.top;
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | control.style;
        // A list box shows other programs' titles, which need not fit the
        // ANSI code page; it has no caption of ours.
        HWND hwnd = control.kind == ControlKind::ListBox
                        ? CreateListBox(control.exStyle, style, place.left, place.top, width, height, window.hwnd_)
                        : CreateWindowWithText(control.exStyle, ControlClassName(control.kind), control.caption, style,
                                               place.left, place.top, width, height, window.hwnd_, Instance(), nullptr);
        window.controls_.push_back(hwnd);
    }
}

void WindowFactory::SetUpControls(Window& window) {
    for (size_t i = 0; i < window.controls_.size(); ++i) {
        const ControlLayout& control = window.layout_.controls[i];
        HWND hwnd = window.controls_[i];
        switch (control.kind) {
        case ControlKind::ListBox: SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); break;
        case ControlKind::TrackBar:
            SendMessageA(hwnd, TBM_SETRANGEMIN, FALSE, control.rangeMin);
            SendMessageA(hwnd, TBM_SETRANGEMAX, FALSE, control.rangeMax);
            SendMessageA(hwnd, TBM_SETPOS, TRUE, control.position);
            SendMessageA(hwnd, TBM_SETLINESIZE, 0, 1);
            SendMessageA(hwnd, TBM_SETPAGESIZE, 0, 1);
            break;
        case ControlKind::Label: SetLabelColours(hwnd, control.textColour, control.backColour); break;
        case ControlKind::PushButton:
        case ControlKind::Timer: break;
        }
    }
}

// The font for the window's DPI on every control. A list box measures its
// items by the font it is given, and its rule is that height plus 1. The
// font held before is deleted once no control uses it.
void WindowFactory::ApplyFont(Window& window) {
    GuiFont font(window.dpi_);
    for (size_t i = 0; i < window.controls_.size(); ++i) {
        HWND hwnd = window.controls_[i];
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), FALSE);
        if (window.layout_.controls[i].kind == ControlKind::ListBox) {
            const LRESULT height = SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0);
            SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(height + 1, 0));
        }
    }
    window.font_ = std::move(font);
}

// WM_DPICHANGED: the window takes the place Windows suggests, and its
// controls their places and font at the new DPI. Nothing is made again, so
// each control keeps its contents, selection and scroll position.
void WindowFactory::OnDpiChanged(Window& window, int dpi, const RECT& suggested) {
    window.dpi_ = dpi;
    SetWindowPos(window.hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < window.controls_.size(); ++i) {
        const RECT place = ControlPlace(window, i);
        SetWindowPos(window.controls_[i], nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyFont(window);
    RedrawWindow(window.hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The boundary between user32 and the handlers: an exception that leaves a
// handler ends the program here, and once a fatal error has begun no
// handler runs, as the error box dispatches messages while it waits.
LRESULT CALLBACK WindowFactory::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window || FatalErrorBegun()) return DefaultWindowProcedure(hwnd, message, wParam, lParam);
    return RunHandler(window->layout_.name, [&] { return OnMessage(*window, message, wParam, lParam); });
}

LRESULT WindowFactory::OnMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = window.hwnd_;
    switch (message) {
    case WM_ERASEBKGND: PaintBackground(window, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(window.font_.Handle());
    case WM_DPICHANGED:  // the new DPI, vertical in the high word, and the suggested window rectangle
        OnDpiChanged(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_HSCROLL: OnScroll(window, wParam, lParam); return 0;
    case WM_CONTEXTMENU:
        if (OnMenuKey(window, wParam, lParam)) return 0;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) RememberFocus(window);
        return DefaultWindowProcedure(hwnd, message, wParam, lParam);
    case WM_SETFOCUS: RestoreFocus(window); return 0;
    case WM_CLOSE: OnClose(window); return 0;
    case WM_DESTROY:
        if (window.layout_.destroying) window.layout_.destroying(window);
        return 0;
    case WM_NCDESTROY: OnNcDestroy(window); return 0;
    }
    return DefaultWindowProcedure(hwnd, message, wParam, lParam);
}

void WindowFactory::PaintBackground(Window& window, HDC hdc) {
    const WindowLayout& layout = window.layout_;
    COLORREF colour = layout.backgroundSysColour >= 0 ? GetSysColor(layout.backgroundSysColour) : layout.background;
    RECT client;
    GetClientRect(window.hwnd_, &client);
    FillWithColour(hdc, client, colour);
}

LRESULT WindowFactory::OnCommand(Window& window, WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 && HIWORD(wParam) == 0) {  // a menu item
        size_t item = LOWORD(wParam) - kFirstMenuCommand;
        const auto& menu = window.layout_.popupMenu;
        if (item < menu.size() && menu[item].chosen) menu[item].chosen(window);
        return 0;
    }
    const ControlLayout* control = LayoutOfChild(window, reinterpret_cast<HWND>(lParam));
    if (HIWORD(wParam) == BN_CLICKED && control && control->clicked) control->clicked(window);
    return 0;
}

void WindowFactory::OnScroll(Window& window, WPARAM wParam, LPARAM lParam) {
    const ControlLayout* control = LayoutOfChild(window, reinterpret_cast<HWND>(lParam));
    if (control && control->scrolled) control->scrolled(window, LOWORD(wParam));
}

// Shift+F10 and the Menu key give WM_CONTEXTMENU at (-1, -1). A right-click
// gives one at the cursor once the button is up, and its menu has been
// shown by then: that one goes on to the default handling.
bool WindowFactory::OnMenuKey(Window& window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != 0xFFFF || HIWORD(lParam) != 0xFFFF) return false;
    const ControlLayout* control = LayoutOfChild(window, reinterpret_cast<HWND>(wParam));
    if (!control || !control->menuKey) return false;
    control->menuKey(window);
    return true;
}

// The layout of the window's control with this handle, or null.
const ControlLayout* WindowFactory::LayoutOfChild(const Window& window, HWND control) {
    for (size_t i = 0; i < window.controls_.size(); ++i) {
        if (window.controls_[i] == control) return &window.layout_.controls[i];
    }
    return nullptr;
}

// A window closes after the modal windows opened over it, so closing
// MainWindow closes the About window first and ends the program.
void WindowFactory::OnClose(Window& window) {
    for (size_t i = 0; i < Windows.size(); ++i) {
        const auto& over = Windows[i]->disabledForModal_;
        if (std::find(over.begin(), over.end(), window.hwnd_) != over.end()) {
            SendMessageA(Windows[i]->hwnd_, WM_CLOSE, 0, 0);
        }
    }
    for (HWND disabled : window.disabledForModal_) EnableWindow(disabled, TRUE);
    window.disabledForModal_.clear();
    DestroyWindow(window.hwnd_);
}

void WindowFactory::OnNcDestroy(Window& window) {
    SetWindowLongPtrA(window.hwnd_, GWLP_USERDATA, 0);
    window.hwnd_ = nullptr;
    window.controls_.clear();
    window.disabledForModal_.clear();
    if (!AnyWindowOpen() && LoopStarted) PostQuitMessage(0);
}

void WindowFactory::DisableOthersFor(Window& modal) {
    for (auto& window : Windows) {
        HWND hwnd = window->hwnd_;
        if (!hwnd || window.get() == &modal || GetParent(hwnd) || GetWindow(hwnd, GW_OWNER)) continue;
        if (IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            modal.disabledForModal_.push_back(hwnd);
        }
    }
}

const ControlLayout* WindowFactory::ControlLayoutOf(HWND control, Window** owner) {
    for (auto& window : Windows) {
        if (const ControlLayout* layout = LayoutOfChild(*window, control)) {
            *owner = window.get();
            return layout;
        }
    }
    return nullptr;
}

void WindowFactory::MoveFocus(Window& window, int step) {
    const auto& order = window.layout_.tabOrder;
    const int count = static_cast<int>(order.size());
    if (count == 0) return;
    HWND focus = GetFocus();
    int at = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (window.Control(order[i]) == focus) at = i;
    }
    for (int tries = 0; tries < count; ++tries) {
        at = ((at + step) % count + count) % count;
        HWND next = window.Control(order[at]);
        if (next && IsWindowVisible(next) && IsWindowEnabled(next)) {
            SetFocus(next);
            return;
        }
    }
}

void WindowFactory::RememberFocus(Window& window) {
    HWND focus = GetFocus();
    if (focus && IsChild(window.hwnd_, focus)) window.lastFocus_ = focus;
}

// The control that had the focus when the window was last active, else the
// first of the tab order.
void WindowFactory::RestoreFocus(Window& window) {
    if (window.lastFocus_ && IsWindow(window.lastFocus_) && IsWindowEnabled(window.lastFocus_)) {
        SetFocus(window.lastFocus_);
    } else if (!window.layout_.tabOrder.empty()) {
        MoveFocus(window, 1);
    }
}

// Keys the window handles before the focused control sees them; only with
// exactly the modifiers named, and only while the window is enabled.
bool WindowFactory::HandleKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    Window* window = WindowOf(GetAncestor(msg.hwnd, GA_ROOT));
    if (!window || !window->layout_.keyboardNavigation || !IsWindowEnabled(window->hwnd_)) return false;
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL), alt = Held(VK_MENU);
    if (ctrl || alt) return false;
    switch (msg.wParam) {
    case VK_ESCAPE:
        if (shift) return false;
        SendMessageA(window->hwnd_, WM_CLOSE, 0, 0);
        return true;
    case VK_TAB: MoveFocus(*window, shift ? -1 : 1); return true;
    case VK_RETURN:  // no default button
    case VK_F1: return !shift;
    }
    return false;
}

// The message loops are a boundary too: the keys and the right-button
// handler run here, before any window procedure.
bool WindowFactory::PreDispatch(const MSG& msg) {
    if (FatalErrorBegun()) return false;
    if (RunHandler("the message loop", [&] { return HandleKey(msg); })) return true;
    if (msg.message != WM_RBUTTONDOWN) return false;
    Window* owner = nullptr;
    const ControlLayout* control = ControlLayoutOf(msg.hwnd, &owner);
    if (control && control->rightButtonDown) {
        RunHandler(owner->layout_.name, [&] { control->rightButtonDown(*owner); });
    }
    return false;
}

namespace {

void Dispatch(const MSG& msg) {
    if (WindowFactory::PreDispatch(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// The timer control's window procedure calls this for WM_TIMER: a boundary
// like the window procedure.
void RaiseTick(HWND timerControl) {
    if (FatalErrorBegun()) return;
    Window* owner = nullptr;
    const ControlLayout* control = WindowFactory::ControlLayoutOf(timerControl, &owner);
    if (!control || !control->tick) return;
    RunHandler(owner->Layout().name, [&] { control->tick(*owner); });
}

}  // namespace

void StartFramework() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(kWindowClass, WindowFactory::Procedure, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 0);
    RegisterWindowClass(kOwnerClass, DefaultWindowProcedure, 0, 0);
    RegisterControlClasses(RaiseTick);
    if (HiddenOwner) return;
    HiddenOwner =
        CreateWindowWithText(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, Instance(), nullptr);
}

void ShutDownFramework() {
    RunExitRoutine();
    if (HiddenOwner) DestroyWindow(HiddenOwner);
    HiddenOwner = nullptr;
}

// The window's created handler runs inside.
Window* CreateFromLayout(const WindowLayout& layout, HWND owner) {
    HandlerScope scope;
    return WindowFactory::Create(layout, owner);
}

Window* OpenWindow(const WindowLayout& layout) {
    for (auto& window : Windows) {
        if (window->Handle() && &window->Layout() == &layout) return window.get();
    }
    return nullptr;
}

void OpenModal(const WindowLayout& layout) {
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
    WindowFactory::DisableOthersFor(*modal);
    MSG msg;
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
    LoopStarted = true;
    if (!AnyWindowOpen()) return;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
}

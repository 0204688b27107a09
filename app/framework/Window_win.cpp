#include "app/framework/Window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "app/base/Fatal.h"
#include "platform/InterfaceText_win.h"
#include "platform/ListBox_win.h"

namespace {

const char kWindowClass[] = "VellumarWindow";
const int kFirstMenuCommand = 1;

// Every window made, open or gone; a gone one's object is freed once no
// handler runs.
std::vector<std::unique_ptr<Window>> Windows;
int HandlersRunning = 0;
bool QuitOnLastClose = false;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// Frees the objects of the windows that are gone, or never came to be.
void FreeGoneWindows() noexcept {
    Windows.erase(std::remove_if(Windows.begin(), Windows.end(), [](auto& window) { return !window->Handle(); }),
                  Windows.end());
}

}  // namespace

HandlerScope::HandlerScope() noexcept { ++HandlersRunning; }

HandlerScope::~HandlerScope() {
    if (--HandlersRunning == 0) FreeGoneWindows();
}

HWND Window::Control(const char* name) const {
    if (!hwnd_) return nullptr;
    for (size_t i = 0; i < layout_.controls.size(); ++i) {
        if (Text(layout_.controls[i].name) == name) return controls_[i];
    }
    return nullptr;
}

const ControlLayout* Window::LayoutOfControl(HWND control) const {
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] == control) return &layout_.controls[i];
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

void Window::MoveFocus(int step) {
    const auto& order = layout_.tabOrder;
    const int count = static_cast<int>(order.size());
    if (count == 0) return;
    HWND focus = GetFocus();
    int at = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (Control(order[i]) == focus) at = i;
    }
    for (int tries = 0; tries < count; ++tries) {
        at = ((at + step) % count + count) % count;
        HWND next = Control(order[at]);
        if (next && IsWindowVisible(next) && IsWindowEnabled(next)) {
            SetFocus(next);
            return;
        }
    }
}

void Window::DisableOthers() {
    for (auto& window : Windows) {
        HWND hwnd = window->hwnd_;
        if (!hwnd || window.get() == this || GetParent(hwnd) || GetWindow(hwnd, GW_OWNER)) continue;
        if (IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            disabledForModal_.push_back(hwnd);
        }
    }
}

void Window::RegisterClass() { RegisterWindowClass(kWindowClass, Procedure, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 0); }

Window* Window::Create(const WindowLayout& layout, HWND owner) {
    Windows.push_back(std::unique_ptr<Window>(new Window(layout)));
    Window* window = Windows.back().get();
    window->dpi_ = ScreenDpi();
    const RECT first = window->CentredPlace();
    HWND hwnd = CreateWindowWithText(0, kWindowClass, layout.caption, layout.style, first.left, first.top,
                                     first.right - first.left, first.bottom - first.top, owner, Instance(), window);
    if (!hwnd) return nullptr;  // its object goes once no handler runs
    if (!window->CreateControls()) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The monitor's DPI can be asked only once the window exists; it is
    // still hidden, so it is never shown at a scale other than its own.
    window->dpi_ = WindowDpi(hwnd);
    const RECT centred = window->CentredPlace();
    SetWindowPos(hwnd, nullptr, centred.left, centred.top, centred.right - centred.left, centred.bottom - centred.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (layout.topmost) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    window->SetUpControls();
    window->LayOut();
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        if (layout.controls[i].kind != ControlKind::Timer) ShowWindow(window->controls_[i], SW_SHOWNA);
    }
    if (layout.created) layout.created(*window);
    if (layout.visibleAtCreation && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? window : nullptr;
}

// The layout's outer size at the window's DPI, centred on the screen.
RECT Window::CentredPlace() const {
    const int width = Scaled(layout_.width), height = Scaled(layout_.height);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return {left, top, left + width, top + height};
}

// The control's place and size at the window's DPI, in client coordinates.
RECT Window::ControlPlace(size_t index) const {
    const ControlLayout& control = layout_.controls[index];
    const int left = Scaled(control.x), top = Scaled(control.y);
    return {left, top, left + Scaled(control.width), top + Scaled(control.height)};
}

// Each control is made without a place; LayOut gives it one.
bool Window::CreateControls() {
    for (const ControlLayout& control : layout_.controls) {
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | control.style;
        // A list box shows other programs' titles, which need not fit the
        // ANSI code page; it has no caption of ours.
        HWND hwnd = control.kind == ControlKind::ListBox
                        ? CreateListBox(control.exStyle, style, 0, 0, 0, 0, hwnd_)
                        : CreateWindowWithText(control.exStyle, ControlClassName(control.kind), control.caption, style,
                                               0, 0, 0, 0, hwnd_, Instance(), nullptr);
        if (!hwnd) return false;
        controls_.push_back(hwnd);
    }
    return true;
}

void Window::SetUpControls() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        const ControlLayout& control = layout_.controls[i];
        HWND hwnd = controls_[i];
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

// Everything the window's DPI decides, at creation and at each change:
// the controls' places, the font, the icons and the window's own height.
void Window::LayOut() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        const RECT place = ControlPlace(i);
        SetWindowPos(controls_[i], nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyFont();
    ApplyIcons();
    ApplyClientHeight();
}

// The font for the window's DPI on every control. A list box measures its
// items by the font it is given, and its rule is that height plus 1 (at 96
// DPI). The font held before is deleted once no control uses it.
void Window::ApplyFont() {
    GuiFont font = GuiFontAt(dpi_);
    for (size_t i = 0; i < controls_.size(); ++i) {
        HWND hwnd = controls_[i];
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), FALSE);
        if (layout_.controls[i].kind == ControlKind::ListBox) {
            const LRESULT height = SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0);
            SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(height + Scaled(1), 0));
        }
    }
    font_ = std::move(font);
}

// The program's icon at the sizes of the window's DPI; the icons held
// before are destroyed once the window has the new ones.
void Window::ApplyIcons() {
    ResourceIcon big = LoadResourceIcon("DEFAULT_ICON", SystemMetricAt(SM_CXICON, dpi_));
    ResourceIcon small = LoadResourceIcon("DEFAULT_ICON", SystemMetricAt(SM_CXSMICON, dpi_));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Handle()));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Handle()));
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

// The outer height that gives the client area the layout's height at the
// window's DPI, whatever the system's caption and frame sizes; the top-left
// corner stays.
void Window::ApplyClientHeight() {
    if (layout_.clientHeight == 0) return;
    RECT outer, client;
    GetWindowRect(hwnd_, &outer);
    const double target = static_cast<double>(outer.bottom - outer.top) + Scaled(layout_.clientHeight);
    GetClientRect(hwnd_, &client);
    const int height = static_cast<int>(target - (client.bottom - client.top));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// WM_DPICHANGED: the window takes the place Windows suggests, and is laid
// out again at the new DPI. Nothing is made again, so each control keeps
// its contents, selection and scroll position.
void Window::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The boundary between user32 and the handlers: an exception that leaves a
// handler ends the program here, and once a fatal error has begun no
// handler runs, as the error box dispatches messages while it waits.
LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window || FatalErrorBegun()) return DefaultWindowProcedure(hwnd, message, wParam, lParam);
    return RunHandler(window->layout_.name, [&] { return window->OnMessage(message, wParam, lParam); });
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_.Handle());
    case WM_DPICHANGED:  // the new DPI, vertical in the high word, and the suggested window rectangle
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_HSCROLL: OnScroll(wParam, lParam); return 0;
    case WM_CONTEXTMENU:
        if (OnMenuKey(wParam, lParam)) return 0;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) RememberFocus();
        return DefaultWindowProcedure(hwnd_, message, wParam, lParam);
    case WM_SETFOCUS: RestoreFocus(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
        if (layout_.destroying) layout_.destroying(*this);
        return 0;
    case WM_NCDESTROY: OnNcDestroy(); return 0;
    }
    return DefaultWindowProcedure(hwnd_, message, wParam, lParam);
}

void Window::PaintBackground(HDC hdc) {
    COLORREF colour = layout_.backgroundSysColour >= 0 ? GetSysColor(layout_.backgroundSysColour) : layout_.background;
    RECT client;
    GetClientRect(hwnd_, &client);
    FillWithColour(hdc, client, colour);
}

LRESULT Window::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 && HIWORD(wParam) == 0) {  // a menu item
        size_t item = LOWORD(wParam) - kFirstMenuCommand;
        const auto& menu = layout_.popupMenu;
        if (item < menu.size() && menu[item].chosen) menu[item].chosen(*this);
        return 0;
    }
    const ControlLayout* control = LayoutOfControl(reinterpret_cast<HWND>(lParam));
    if (HIWORD(wParam) == BN_CLICKED && control && control->clicked) control->clicked(*this);
    return 0;
}

void Window::OnScroll(WPARAM wParam, LPARAM lParam) {
    const ControlLayout* control = LayoutOfControl(reinterpret_cast<HWND>(lParam));
    if (control && control->scrolled) control->scrolled(*this, LOWORD(wParam));
}

// Shift+F10 and the Menu key give WM_CONTEXTMENU at (-1, -1). A right-click
// gives one at the cursor once the button is up, and its menu has been
// shown by then: that one goes on to the default handling.
bool Window::OnMenuKey(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != 0xFFFF || HIWORD(lParam) != 0xFFFF) return false;
    const ControlLayout* control = LayoutOfControl(reinterpret_cast<HWND>(wParam));
    if (!control || !control->menuKey) return false;
    control->menuKey(*this);
    return true;
}

// A window closes after the modal windows opened over it, so closing
// MainWindow closes the About window first and ends the program.
void Window::OnClose() {
    for (size_t i = 0; i < Windows.size(); ++i) {
        const auto& over = Windows[i]->disabledForModal_;
        if (std::find(over.begin(), over.end(), hwnd_) != over.end()) {
            SendMessageA(Windows[i]->hwnd_, WM_CLOSE, 0, 0);
        }
    }
    for (HWND disabled : disabledForModal_) EnableWindow(disabled, TRUE);
    disabledForModal_.clear();
    DestroyWindow(hwnd_);
}

void Window::OnNcDestroy() {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    controls_.clear();
    disabledForModal_.clear();
    if (!AnyWindowOpen() && QuitOnLastClose) PostQuitMessage(0);
}

void Window::RememberFocus() {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
}

// The control that had the focus when the window was last active, else the
// first of the tab order.
void Window::RestoreFocus() {
    if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
    } else if (!layout_.tabOrder.empty()) {
        MoveFocus(1);
    }
}

Window* CreateFromLayout(const WindowLayout& layout, HWND owner) {
    HandlerScope scope;
    return Window::Create(layout, owner);
}

Window* OpenWindow(const WindowLayout& layout) {
    for (auto& window : Windows) {
        if (window->Handle() && &window->Layout() == &layout) return window.get();
    }
    return nullptr;
}

Window* OpenWindowOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (auto& window : Windows) {
        if (window->Handle() == hwnd) return window.get();
    }
    return nullptr;
}

Window* OwnerOfControl(HWND control, const ControlLayout** layout) {
    for (auto& window : Windows) {
        if ((*layout = window->LayoutOfControl(control))) return window.get();
    }
    return nullptr;
}

bool AnyWindowOpen() {
    return std::any_of(Windows.begin(), Windows.end(), [](auto& window) { return window->Handle() != nullptr; });
}

void QuitWhenTheLastWindowCloses() { QuitOnLastClose = true; }

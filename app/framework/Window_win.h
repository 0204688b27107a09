#pragma once
// A window built from a layout held as data: created with its controls,
// laid out for the DPI of its monitor, its messages routed to the layout's
// handlers. Also the register of the program's windows, their lifetime and
// the quit rule.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/base/Boundary.h"
#include "app/base/Text.h"
#include "app/framework/Controls_win.h"
#include "platform/DisplayScale_win.h"

class Window;
using WindowHandler = void (*)(Window& window);
using ScrollHandler = void (*)(Window& window, int notificationCode);

// A layout names what it sets; everything else is 0, null or empty. Its
// pixel figures are for 96 DPI: each window scales them to its own DPI.
const int kLayoutDpi = 96;

struct ControlLayout {
    const char* name = "";  // layout name, e.g. "列表框1"
    ControlKind kind = ControlKind::PushButton;
    int x = 0, y = 0, width = 0, height = 0;  // client coordinates of the window
    const char* caption = "";
    DWORD style = 0;  // beyond WS_CHILD | WS_CLIPSIBLINGS
    DWORD exStyle = 0;
    int rangeMin = 0, rangeMax = 0, position = 0;  // track bar
    COLORREF textColour = 0, backColour = 0;       // label
    WindowHandler clicked = nullptr;               // BN_CLICKED
    ScrollHandler scrolled = nullptr;              // WM_HSCROLL from a track bar
    WindowHandler rightButtonDown = nullptr;       // WM_RBUTTONDOWN, before the control sees it
    WindowHandler menuKey = nullptr;               // Shift+F10 or the Menu key in the control
    WindowHandler tick = nullptr;                  // a timer control's period ran out
};

struct MenuItemLayout {
    const char* caption = nullptr;
    WindowHandler chosen = nullptr;
};

struct WindowLayout {
    const char* name = "";  // in the fatal message of a handler that throws
    const char* caption = nullptr;
    int width = 0, height = 0;  // outer size at creation; centred on the screen
    int clientHeight = 0;       // when set, the outer height follows from it, whatever the frame
    DWORD style = 0;
    int backgroundSysColour = -1;  // COLOR_... index, or -1 to use background
    COLORREF background = 0;       // painted by the window itself
    bool visibleAtCreation = false;
    bool topmost = false;
    bool keyboardNavigation = false;             // Esc closes, Tab / Shift+Tab move, Enter and F1 do nothing
    std::vector<ControlLayout> controls = {};    // in creation order
    std::vector<const char*> tabOrder = {};      // control names
    std::vector<MenuItemLayout> popupMenu = {};  // the hidden menu's items
    WindowHandler created = nullptr;
    WindowHandler destroying = nullptr;  // WM_DESTROY
};

// A window made from a layout. It is laid out, given its font and icons
// for the DPI of the monitor it is on, and again whenever that changes
// (WM_DPICHANGED). Once the window is gone its object reports no handle
// and no controls, and lives on until no handler runs.
class Window {
public:
    HWND Handle() const { return hwnd_; }
    const WindowLayout& Layout() const { return layout_; }
    int Dpi() const { return dpi_; }
    // A 96-DPI layout figure at the window's DPI.
    int Scaled(int figure) const { return MulDiv(figure, dpi_, kLayoutDpi); }
    // The control's window, or null for a name the layout does not have.
    HWND Control(const char* name) const;
    // The layout of the window's control with this handle, or null.
    const ControlLayout* LayoutOfControl(HWND control) const;
    // Shows the layout's popup menu at (x, y) in screen coordinates.
    void TrackPopupMenuAt(int x, int y);
    // The focus moves to the next visible, enabled control of the tab
    // order, forward (step 1) or backward (step -1), around the end.
    void MoveFocus(int step);
    // Disables the other open top-level windows, to enable them again when
    // this one closes.
    void DisableOthers();

    // Registers the class every layout's window has.
    static void RegisterClass();
    // Creates the window and its controls, lays them out, runs the created
    // handler, then shows the window when the layout says so. Null when the
    // window or any of its controls cannot be created.
    static Window* Create(const WindowLayout& layout, HWND owner);

private:
    explicit Window(const WindowLayout& layout) : layout_(layout) {}
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateControls();
    void SetUpControls();
    RECT CentredPlace() const;
    RECT ControlPlace(size_t index) const;
    void LayOut();
    void ApplyFont();
    void ApplyIcons();
    void ApplyClientHeight();
    void OnDpiChanged(int dpi, const RECT& suggested);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    void OnScroll(WPARAM wParam, LPARAM lParam);
    bool OnMenuKey(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnNcDestroy();
    void PaintBackground(HDC hdc);
    void RememberFocus();
    void RestoreFocus();

    const WindowLayout& layout_;
    HWND hwnd_ = nullptr;
    std::vector<HWND> controls_;
    int dpi_ = kLayoutDpi;
    GuiFont font_;  // on the window and every control
    ResourceIcon bigIcon_, smallIcon_;
    std::vector<HWND> disabledForModal_;  // windows to enable again on WM_CLOSE
    HWND lastFocus_ = nullptr;            // the focused control when the window went inactive
};

// Window::Create, as a handler may run inside it.
Window* CreateFromLayout(const WindowLayout& layout, HWND owner = nullptr);
// The open window made from this layout, or null.
Window* OpenWindow(const WindowLayout& layout);
// The open window with this handle, or null.
Window* OpenWindowOf(HWND hwnd);
// The open window that has this control, and the control's layout; null
// for a handle of no such control.
Window* OwnerOfControl(HWND control, const ControlLayout** layout);
bool AnyWindowOpen();
// From now on, the last window to close posts the quit message.
void QuitWhenTheLastWindowCloses();

// Lives while a handler, or anything that may run one, runs: the windows
// closed meanwhile are freed once the outermost has ended. A handler may
// wait in a nested loop (a message box, a menu, a modal window, a request
// to another program) while its window is closed from outside.
class HandlerScope {
public:
    HandlerScope() noexcept;
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// Runs a handler at a boundary into Windows, in a HandlerScope.
template <typename Body>
auto RunHandler(const char* boundary, Body body) noexcept -> decltype(body()) {
    HandlerScope scope;
    return RunAtBoundary(boundary, body);
}

#pragma once
// The user-interface framework: windows built from layouts held as data,
// the message loops, modal windows, the quit rule and the exit routine.

#include <windows.h>

#include <cstdint>
#include <vector>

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

// A window made from a layout; lives from creation to WM_NCDESTROY. It is
// laid out and given its font for the DPI of the monitor it is on, and again
// whenever that changes (WM_DPICHANGED).
class Window {
public:
    HWND Handle() const { return hwnd_; }
    const WindowLayout& Layout() const { return layout_; }
    int Dpi() const { return dpi_; }
    // A 96-DPI layout figure at the window's DPI.
    int Scaled(int figure) const { return MulDiv(figure, dpi_, kLayoutDpi); }
    // The control's window, or null for a name the layout does not have.
    HWND Control(const char* name) const;
    // Shows the layout's popup menu at (x, y) in screen coordinates.
    void TrackPopupMenuAt(int x, int y);

private:
    friend class WindowFactory;
    explicit Window(const WindowLayout& layout) : layout_(layout) {}
    const WindowLayout& layout_;
    HWND hwnd_ = nullptr;
    std::vector<HWND> controls_;
    int dpi_ = kLayoutDpi;
    GuiFont font_;                        // on the window and every control
    std::vector<HWND> disabledForModal_;  // windows to enable again on WM_CLOSE
    HWND lastFocus_ = nullptr;            // the focused control when the window went inactive
};

// Registers the window classes and makes the hidden owner window.
void StartFramework();
// Runs the exit routine, then releases the framework's own state.
void ShutDownFramework();

// Creates the window, its controls, runs its created handler, then shows it
// when the layout says so. Null when the window cannot be created.
Window* CreateFromLayout(const WindowLayout& layout, HWND owner = nullptr);
// Opens a window owned by the hidden owner, disables the other open
// top-level windows and runs a nested loop until it has been destroyed.
void OpenModal(const WindowLayout& layout);
// The open window made from this layout, or null.
Window* OpenWindow(const WindowLayout& layout);

// Sets the loop-started flag and dispatches messages until WM_QUIT; returns
// at once when no window is open.
void RunMessageLoop();

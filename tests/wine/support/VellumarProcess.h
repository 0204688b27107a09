#pragma once
// Starts vellumar.exe from a test and finds its windows, as another
// program on the same desktop would.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Polls until the condition holds or the time runs out; true if it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

std::string ClassNameOf(HWND hwnd);
std::string TextOf(HWND hwnd);                // WM_GETTEXT, CP936 bytes
std::wstring WideTextOf(HWND hwnd);           // WM_GETTEXT as UTF-16
std::string Cp936(const std::wstring& text);  // UTF-16 turned into CP936
// The window's text in CP936 bytes, as Vellumar meant it: read in ANSI
// where the ANSI code page is 936, byte for byte what any ANSI program
// reads; elsewhere, where ANSI cannot carry Chinese, read as UTF-16 and
// turned into CP936. OwnTextOf asks with WM_GETTEXT; OwnCaptionOf reads
// another process's caption with GetWindowText, which sends no message.
std::string OwnTextOf(HWND hwnd);
std::string OwnCaptionOf(HWND hwnd);
// The ANSI code page this run of the test is meant to have: the session's
// 936, or the one VELLUMAR_ANSI_CODE_PAGE names (see VellumarTesting.cmake).
UINT RunCodePage();
RECT ChildPlace(HWND parent, HWND child);   // in the parent's client coordinates
std::vector<HWND> ChildrenOf(HWND parent);  // direct children, in Z order
// The process's visible top-level window with this caption (any when null)
// and class, or null.
HWND TopLevelOf(DWORD processId, const char* caption, const char* windowClass = nullptr);

// Real input through the system queue (reaches whatever window has the focus).
void PressKey(WORD key, bool shift = false);
void PressKeyWith(WORD modifier, WORD key);  // VK_MENU for Alt; 0 for none
void ClickAt(int screenX, int screenY, bool right = false);
// The window with the keyboard focus in the thread that owns hwnd.
HWND FocusOf(HWND hwnd);

// Saves a picture of the window to build/screenshots/NAME.bmp.
bool SaveScreenshot(HWND hwnd, const std::string& name);

class VellumarProcess {
public:
    VellumarProcess() = default;
    ~VellumarProcess();  // ends the process if it still runs
    VellumarProcess(const VellumarProcess&) = delete;
    VellumarProcess& operator=(const VellumarProcess&) = delete;

    // Starts the program on the calling thread's desktop and waits until
    // MainWindow is visible and active.
    // The program reads no command line; an argument only names the process
    // to whoever looks at it from outside.
    bool Start(const std::string& argument = "");
    // The same for a copy of the program elsewhere, started in the given
    // current folder.
    bool StartCopy(const std::string& exe, const std::string& currentFolder);
    HWND MainWindow() const { return mainWindow_; }
    DWORD ProcessId() const { return info_.dwProcessId; }
    // MainWindow's child of this class whose top-left corner is at (x, y).
    HWND ControlAt(const char* windowClass, int x, int y) const;
    // Brings MainWindow to the front so that real input reaches it.
    void Activate() const;
    // Waits for the process to end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD milliseconds = 5000);
    bool Running() const;

private:
    bool Launch(const std::string& exe, std::string commandLine, const char* currentFolder);

    PROCESS_INFORMATION info_ = {};
    HWND mainWindow_ = nullptr;
};

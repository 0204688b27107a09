/*
 * Starts the Vellumar executable on the test's desktop and drives it as a user would; it also
 * provides window helpers that the other support files use. VellumarProcess owns the process and
 * thread handles from CreateProcessA. It finds the visible main window once the program idles, and
 * terminates a process still running when the object is destroyed. Text reads go through
 * SendMessageTimeout so a hung window cannot stall a test. Input is synthesized with SendInput
 * followed by short sleeps, giving the target time to react. Text meant for comparison is brought
 * to CP936: read as ANSI when that is the code page, and as UTF-16 otherwise.
 */
#include "tests/wine/support/VellumarProcess.h"

#include <cstdio>
#include <cstdlib>

#include "TestPaths.h"

namespace {

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM list) {
    auto* children = reinterpret_cast<std::vector<HWND>*>(list);
    // front() holds the parent, put there by ChildrenOf. EnumChildWindows visits all descendants,
    // and this test keeps direct children only.
    if (GetParent(hwnd) == children->front()) children->push_back(hwnd);
    return TRUE;
}

struct TopLevelSearch {
    DWORD processId;
    const char* caption;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<TopLevelSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->processId || !IsWindowVisible(hwnd)) return TRUE;
    // A null caption or class matches any window.
    if (search->caption && TextOf(hwnd) != search->caption) return TRUE;
    if (search->windowClass && ClassNameOf(hwnd) != search->windowClass) return TRUE;
    search->found = hwnd;
    // FALSE stops EnumWindows at the first match, which is the topmost.
    return FALSE;
}

void SendOne(INPUT input) { SendInput(1, &input, sizeof(INPUT)); }

INPUT KeyInput(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The condition is checked before the deadline, so it runs at least once even with 0 ms.
        // It is then polled every 20 ms.
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(20);
    }
    return true;
}

std::string ClassNameOf(HWND hwnd) {
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

std::string TextOf(HWND hwnd) {
    char text[1024] = "";
    // SMTO_ABORTIFHUNG with a 2000 ms bound means a hung or slow window leaves the zeroed buffer
    // empty instead of blocking.
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
    return text;
}

std::wstring WideTextOf(HWND hwnd) {
    wchar_t text[1024] = L"";
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

std::string Cp936(const std::wstring& wide) {
    // Leaves two bytes of room per UTF-16 unit.
    std::string text(wide.size() * 2, '\0');
    const int bytes = WideCharToMultiByte(936, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(),
                                          static_cast<int>(text.size()), nullptr, nullptr);
    // A failed conversion returns 0, which gives an empty string.
    text.resize(bytes > 0 ? bytes : 0);
    return text;
}

// Under code page 936 an ANSI read is already CP936. Otherwise the UTF-16 text is read and
// converted.
std::string OwnTextOf(HWND hwnd) { return GetACP() == 936 ? TextOf(hwnd) : Cp936(WideTextOf(hwnd)); }

std::string OwnCaptionOf(HWND hwnd) {
    if (GetACP() == 936) {
        char caption[1024] = "";
        GetWindowTextA(hwnd, caption, sizeof(caption));
        return caption;
    }
    wchar_t caption[1024] = L"";
    GetWindowTextW(hwnd, caption, 1024);
    return Cp936(caption);
}

UINT RunCodePage() {
    const char* named = std::getenv("VELLUMAR_ANSI_CODE_PAGE");
    // Uses 936 unless the variable names another page. A non-numeric value gives 0.
    return named ? static_cast<UINT>(std::atoi(named)) : 936;
}

RECT ChildPlace(HWND parent, HWND child) {
    RECT place;
    GetWindowRect(child, &place);
    // Mapping two points converts the rectangle's corners from screen to parent client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children{parent};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    // The parent sat first only so CollectChild could compare against it, and is removed here.
    children.erase(children.begin());
    return children;
}

HWND TopLevelOf(DWORD processId, const char* caption, const char* windowClass) {
    TopLevelSearch search{processId, caption, windowClass, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void PressKey(WORD key, bool shift) { PressKeyWith(shift ? VK_SHIFT : 0, key); }

void PressKeyWith(WORD modifier, WORD key) {
    // A modifier of 0 means none. Otherwise the modifier wraps the key's press and release.
    if (modifier) SendOne(KeyInput(modifier, false));
    SendOne(KeyInput(key, false));
    SendOne(KeyInput(key, true));
    if (modifier) SendOne(KeyInput(modifier, true));
    // Gives the target 150 ms to handle the key.
    Sleep(150);
}

void ClickAt(int screenX, int screenY, bool right) {
    // The mouse events below carry no coordinates, so they act where the cursor was just moved.
    SetCursorPos(screenX, screenY);
    Sleep(50);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    SendOne(input);
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendOne(input);
    Sleep(150);
}

HWND FocusOf(HWND hwnd) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // Focus is per thread, so this returns the focus of the thread that owns hwnd, or null if that
    // thread has none.
    GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
    return info.hwndFocus;
}

bool SaveScreenshot(HWND hwnd, const std::string& name) {
    RECT place;
    GetWindowRect(hwnd, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The positive height gives a bottom-up DIB, the row order a BMP file stores.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    // Flushes pending GDI drawing so pixels holds the copied image before it is written.
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 101 gives 303 bytes, rounded up to 304.
    const DWORD rowBytes = ((width * 3 + 3) / 4) * 4, imageBytes = rowBytes * height;
    BITMAPFILEHEADER file = {0x4D42,
                             static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes), 0, 0,
                             sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    // The result is ignored, so a folder that already exists does no harm.
    CreateDirectoryA(VELLUMAR_SCREENSHOTS, nullptr);
    const std::string path = std::string(VELLUMAR_SCREENSHOTS) + "\\" + name + ".bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    bool saved = out && std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                 std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                 std::fwrite(pixels, imageBytes, 1, out) == 1;
    if (out) std::fclose(out);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

VellumarProcess::~VellumarProcess() {
    if (!info_.hProcess) return;
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        // Waits at most 5 s for the process to end before the handles are closed.
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool VellumarProcess::Start(const std::string& argument) {
    std::string commandLine = VELLUMAR_EXE;
    if (!argument.empty()) commandLine += " " + argument;
    return Launch(VELLUMAR_EXE, commandLine, nullptr);
}

bool VellumarProcess::StartCopy(const std::string& exe, const std::string& currentFolder) {
    // The path is quoted so a path with spaces stays one argument. The new process starts in
    // currentFolder.
    return Launch(exe, "\"" + exe + "\"", currentFolder.c_str());
}

bool VellumarProcess::Launch(const std::string& exe, std::string commandLine, const char* currentFolder) {
    // On the caller's desktop, not the process's first one.
    char desktop[256] = "";
    // Passes the calling thread's desktop name in lpDesktop, so the program opens its windows
    // where the test runs.
    GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof(desktop), nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktop;
    // commandLine is taken by value because CreateProcessA may write into its buffer.
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder, &startup,
                        &info_)) {
        return false;
    }
    // Waits at most 10 s for the program to become idle, then up to 15 s for its visible main
    // window.
    WaitForInputIdle(info_.hProcess, 10000);
    const bool shown = WaitUntil(
        [this] {
            mainWindow_ = TopLevelOf(info_.dwProcessId, "Vellumar", "VellumarWindow");
            return mainWindow_ != nullptr;
        },
        15000);
    if (shown) Activate();
    return shown;
}

HWND VellumarProcess::ControlAt(const char* windowClass, int x, int y) const {
    for (HWND child : ChildrenOf(mainWindow_)) {
        RECT place = ChildPlace(mainWindow_, child);
        // Requires both the class name and an exact match of the top-left corner in client
        // coordinates.
        if (ClassNameOf(child) == windowClass && place.left == x && place.top == y) return child;
    }
    return nullptr;
}

void VellumarProcess::Activate() const {
    SetForegroundWindow(mainWindow_);
    // Waits up to 2 s for the foreground switch, then 100 ms more.
    WaitUntil([this] { return GetForegroundWindow() == mainWindow_; }, 2000);
    Sleep(100);
}

DWORD VellumarProcess::WaitForExit(DWORD milliseconds) {
    WaitForSingleObject(info_.hProcess, milliseconds);
    // Returns STILL_ACTIVE when the process has not ended within the time given.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

bool VellumarProcess::Running() const {
    DWORD code = 0;
    // An unreadable exit code counts as not running.
    return GetExitCodeProcess(info_.hProcess, &code) && code == STILL_ACTIVE;
}

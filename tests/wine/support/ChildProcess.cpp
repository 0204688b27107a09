/*
 * Starts this same executable again with extra arguments as a child process, then waits for it or
 * ends it. It also finds the fatal error box a process shows and looks for given words in that
 * box.
 */
#include "tests/wine/support/ChildProcess.h"

#include "tests/wine/support/VellumarProcess.h"

ChildProcess::ChildProcess(const std::string& arguments) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = std::string("\"") + self + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // On failure info_ is cleared, so Started is false and the destructor closes nothing.
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_)) {
        info_ = {};
    }
}

ChildProcess::~ChildProcess() {
    if (!Started()) return;
    // A zero wait only polls; a child still running is ended with exit code 1.
    if (WaitForExit(0) == STILL_ACTIVE) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

DWORD ChildProcess::WaitForExit(DWORD milliseconds) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

HWND WaitForErrorBox(DWORD processId) {
    HWND box = nullptr;
    WaitUntil([&] { return (box = TopLevelOf(processId, "Vellumar", "#32770")) != nullptr; });
    return box;
}

bool BoxSays(HWND box, const std::string& words) {
    for (HWND part : ChildrenOf(box)) {
        if (TextOf(part).find(words) != std::string::npos) return true;
    }
    return false;
}

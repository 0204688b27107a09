#pragma once
// This test program started again as a child, for a case that ends its
// process: main reads the arguments and plays the part they name.

#include <windows.h>

#include <string>

class ChildProcess {
public:
    explicit ChildProcess(const std::string& arguments);
    ~ChildProcess();  // ends the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Id() const { return info_.dwProcessId; }
    // Waits for the child to end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD milliseconds);

private:
    PROCESS_INFORMATION info_ = {};
};

// The process's visible fatal error box (caption "Vellumar", a dialog), or
// null when none appears within five seconds.
HWND WaitForErrorBox(DWORD processId);
// Whether one of the box's parts shows these words.
bool BoxSays(HWND box, const std::string& words);

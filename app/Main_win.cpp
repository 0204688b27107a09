#include <windows.h>

#include "app/base/Boundary.h"
#include "app/framework/Framework_win.h"
#include "app/StartProgram_win.h"
#include "platform/SystemDlls_win.h"

// The process entry is the last boundary: an exception that leaves
// StartProgram (MainWindow's created handler runs outside any window
// procedure) ends the program through the fatal path, not the runtime's.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before any window: the common controls load the theme engine by name.
    KeepDllSearchInSystemFolder();
    return RunAtBoundary("StartProgram", [] {
        const int32_t exitCode = StartProgram();
        ShutDownFramework();
        return exitCode;
    });
}

#include <windows.h>

#include "app/base/Fatal.h"

// An ownerless error box; after it, exit code 0xFFFFFFFF.
void ShowFatalMessageAndExit(const char* message) noexcept {
    MessageBoxA(nullptr, message, "Vellumar", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

#include <windows.h>

#include "app/base/Fatal.h"

void ShowFatalMessageAndExit(const std::string& message) {
    MessageBoxA(nullptr, message.c_str(), "Vellumar", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

#include <windows.h>

#include "app/base/ExitRoutine.h"
#include "app/base/Fatal.h"

void FatalError(const std::string& message) {
    DropExitRoutine();
    MessageBoxA(nullptr, message.c_str(), "Vellumar", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

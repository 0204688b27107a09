#pragma once
// A function of USER32.DLL looked up by name, for those that older Windows
// lack: null where this one has none.

#include <windows.h>

template <typename Call>
Call FindUser32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("USER32.DLL");
    if (!user32) return nullptr;
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

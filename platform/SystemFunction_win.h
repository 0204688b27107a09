#pragma once
// Functions looked up by name, for those that older Windows lack: null
// where this one has none.

#include <windows.h>

template <typename Call>
Call FunctionOf(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A function of a system DLL that is already in the process.
template <typename Call>
Call FindSystemFunction(const char* module, const char* name) {
    return FunctionOf<Call>(GetModuleHandleA(module), name);
}

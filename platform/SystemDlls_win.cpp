#include "platform/SystemDlls_win.h"

#include "platform/SystemFunction_win.h"

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which older SDKs lack. LoadLibraryEx knows
// it wherever SetDefaultDllDirectories exists: both came with one update.
constexpr DWORD kSearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryCall = BOOL(WINAPI*)(const wchar_t*);

// What Windows loads by name into a program like this one without being
// asked: the theme engine for the common controls, the window manager's
// and the version library, the shim engine, text services and the
// security libraries that advapi32 pulls in.
const wchar_t* const kImplicitDlls[] = {
    L"uxtheme.dll", L"dwmapi.dll", L"version.dll", L"apphelp.dll", L"msctf.dll", L"cryptbase.dll", L"sspicli.dll",
};

SetDefaultDllDirectoriesCall FindSetDefaultDllDirectories() {
    return FindSystemFunction<SetDefaultDllDirectoriesCall>("KERNEL32.DLL", "SetDefaultDllDirectories");
}

HMODULE LoadByFullPath(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    if (folder == 0 || folder + 1 + lstrlenW(name) >= MAX_PATH) return nullptr;
    path[folder] = L'\\';
    lstrcpyW(path + folder + 1, name);
    return LoadLibraryW(path);
}

}  // namespace

void KeepDllSearchInSystemFolder() {
    const SetDefaultDllDirectoriesCall setDefault = FindSetDefaultDllDirectories();
    if (setDefault && setDefault(kSearchSystem32)) return;
    KeepDllSearchInSystemFolderOnOldSystems();
}

void KeepDllSearchInSystemFolderOnOldSystems() {
    if (const auto setDllDirectory = FindSystemFunction<SetDllDirectoryCall>("KERNEL32.DLL", "SetDllDirectoryW")) {
        setDllDirectory(L"");
    }
    for (const wchar_t* name : kImplicitDlls) LoadByFullPath(name);
}

HMODULE LoadSystemDll(const wchar_t* name) {
    if (FindSetDefaultDllDirectories()) return LoadLibraryExW(name, nullptr, kSearchSystem32);
    return LoadByFullPath(name);
}

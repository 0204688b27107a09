#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/SystemDlls_win.h"

namespace {

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The folder the loaded module's file lies in, or empty.
std::wstring FolderOf(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    if (!module || GetModuleFileNameW(module, path, MAX_PATH) == 0) return L"";
    std::wstring text = path;
    return text.substr(0, text.rfind(L'\\'));
}

TEST(SystemDlls, LoadSystemDllTakesTheSystemFoldersCopy) {
    HMODULE winmm = LoadSystemDll(L"winmm.dll");
    ASSERT_NE(winmm, nullptr);
    EXPECT_EQ(_wcsicmp(FolderOf(winmm).c_str(), SystemFolder().c_str()), 0);
    EXPECT_EQ(LoadSystemDll(L"no-such-library.dll"), nullptr);
}

// Where the search cannot be kept to the system folder, the DLLs Windows
// would load by name later are loaded now, from there.
TEST(SystemDlls, OldSystemsLoadTheImplicitDllsFromTheSystemFolderAtOnce) {
    const wchar_t* const implicit[] = {L"uxtheme.dll", L"dwmapi.dll"};
    for (const wchar_t* name : implicit) ASSERT_EQ(GetModuleHandleW(name), nullptr) << "already loaded";
    KeepDllSearchInSystemFolderOnOldSystems();
    for (const wchar_t* name : implicit) {
        HMODULE loaded = GetModuleHandleW(name);
        ASSERT_NE(loaded, nullptr) << "not loaded";
        EXPECT_EQ(_wcsicmp(FolderOf(loaded).c_str(), SystemFolder().c_str()), 0);
    }
}

}  // namespace

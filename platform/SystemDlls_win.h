#pragma once
// Keeps DLLs that are not the system's out of the process. A portable
// program is run from wherever it was saved, often a downloads folder where
// any page can drop a DLL; Windows searches the program's folder first for
// every DLL it does not hold as a known DLL.

#include <windows.h>

// Called first at start-up. Afterwards every DLL loaded by name, by the
// program or by Windows on its behalf, comes from the system folder. Where
// Windows cannot be told so (XP, and 7 without its update), the current
// folder leaves the search and the DLLs that Windows loads into a windowed
// program by itself are loaded at once from the system folder, so that a
// copy beside the program is never taken.
void KeepDllSearchInSystemFolder();

// The fallback of the above, for systems without SetDefaultDllDirectories.
void KeepDllSearchInSystemFolderOnOldSystems();

// The system folder's DLL of this name (L"winmm.dll"), loaded; null when
// it cannot be.
HMODULE LoadSystemDll(const wchar_t* name);

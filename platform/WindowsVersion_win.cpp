/*
 * Fills an OSVERSIONINFOEXA from GetVersionExA. Where the extended size is refused, it retries
 * with the basic record's size.
 */
#include "platform/WindowsVersion_win.h"

// Pins the two record sizes that the calls announce.
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record size");
static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version record size");

bool ReadVersion(OSVERSIONINFOEXA& version) {
    version = OSVERSIONINFOEXA{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) return true;
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)) != FALSE;
}

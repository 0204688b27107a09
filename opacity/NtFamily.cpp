/*
 * Splits the NT family test on a version record into two checks on the platform id and major
 * version.
 */
#include "opacity/NtFamily.h"

namespace {
constexpr uint32_t kPlatformNt = 2;  // VER_PLATFORM_WIN32_NT
}

// Platform 2 with major 5 or 6 passes here; platform 1 passes neither half, whatever its version.
bool IsNtFiveOrLater(uint32_t platformId, uint32_t majorVersion) {
    return platformId == kPlatformNt && majorVersion >= 5;
}

bool IsNtFourOrEarlier(uint32_t platformId, uint32_t majorVersion) {
    return platformId == kPlatformNt && majorVersion <= 4;
}

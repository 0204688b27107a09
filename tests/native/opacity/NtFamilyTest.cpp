/*
 * Checks the two version tests on a platform id and a major version. Only platform id 2 counts as
 * NT, split between major 4 and 5. Records from other platforms, even one claiming 5, pass neither
 * test.
 */
#include <gtest/gtest.h>

#include "opacity/NtFamily.h"

namespace {

struct VersionCase {
    uint32_t platformId;
    uint32_t major;
    bool fiveOrLater;
    bool fourOrEarlier;
    const char* what;
};
const VersionCase kVersionCases[] = {
    {2, 10, true, false, "NT 10"},  {2, 5, true, false, "NT 5.0"},      {2, 4, false, true, "NT 4.0"},
    {2, 3, false, true, "NT 3.51"}, {1, 4, false, false, "Windows 9x"}, {1, 5, false, false, "a 9x record claiming 5"},
    {0, 3, false, false, "Win32s"}, {3, 6, false, false, "Windows CE"},
};

TEST(NtFamily, TestHalves) {
    for (const auto& c : kVersionCases) {
        EXPECT_EQ(IsNtFiveOrLater(c.platformId, c.major), c.fiveOrLater) << c.what;
        EXPECT_EQ(IsNtFourOrEarlier(c.platformId, c.major), c.fourOrEarlier) << c.what;
    }
}

}  // namespace

/*
 * Checks the SSE2 decision made from CPUID values. Bit 26 of leaf 1's EDX decides, but only when
 * the highest leaf is at least 1. On an x86-64 host ProcessorHasSse2 must say yes, and must say
 * yes again on a second call.
 */
#include <gtest/gtest.h>

#include "platform/Processor.h"

namespace {

struct CpuidCase {
    uint32_t highestLeaf;
    uint32_t leaf1Edx;
    bool expect;
    const char* what;
};
const CpuidCase kCpuidCases[] = {
    {1, 1u << 26, true, "SSE2 alone"},
    {0x16, 0x178bfbff, true, "a processor of today: FPU to HTT"},
    {2, 0x0383fbff, false, "a Pentium III: SSE, no SSE2"},
    {1, ~(1u << 26), false, "every bit but SSE2"},
    {1, 0, false, "no features"},
    {0, 1u << 26, false, "no leaf 1: its EDX means nothing"},
};

TEST(Processor, Sse2FromCpuid) {
    for (const auto& c : kCpuidCases) {
        EXPECT_EQ(Sse2FromCpuid(c.highestLeaf, c.leaf1Edx), c.expect) << c.what;
    }
}

// Every x86-64 processor has SSE2, so the host must be found to have it.
TEST(Processor, ThisX8664HostHasSse2) {
    EXPECT_TRUE(ProcessorHasSse2());
    EXPECT_TRUE(ProcessorHasSse2()) << "the kept answer";
}

}  // namespace

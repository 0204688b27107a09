#include "platform/Processor.h"

#include <cpuid.h>

bool Sse2FromCpuid(uint32_t highestLeaf, uint32_t leaf1Edx) { return highestLeaf >= 1 && (leaf1Edx & bit_SSE2) != 0; }

namespace {

bool ReadSse2() {
    // 0 also when the processor has no CPUID instruction at all.
    const uint32_t highest = __get_cpuid_max(0, nullptr);
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (highest >= 1) __cpuid(1, eax, ebx, ecx, edx);
    return Sse2FromCpuid(highest, edx);
}

}  // namespace

bool ProcessorHasSse2() {
    static const bool has = ReadSse2();
    return has;
}

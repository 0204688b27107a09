#pragma once
// What the processor can run, asked of CPUID. This file is built without
// SSE2, like everything outside the XM engine, so it runs on any x86.

#include <cstdint>

// The XM engine is built for SSE2: true when CPUID has a leaf 1 (the highest
// standard leaf is 1 or more) and that leaf's EDX has bit 26.
bool Sse2FromCpuid(uint32_t highestLeaf, uint32_t leaf1Edx);

// This processor's answer, read with CPUID on the first call and kept.
bool ProcessorHasSse2();

#pragma once
// This program's operator new, which counts the allocations made off the
// main thread and can be made to fail as it does when memory has run out.

#include <cstdint>

// From now on every C++ allocation on the calling thread throws
// std::bad_alloc; other threads allocate as before.
void FailAllocationsOnThisThread();
// While armed, the next C++ allocation, on whichever thread, throws
// std::bad_alloc; that disarms it.
void FailNextAllocation(bool armed);
// The C++ allocations made so far on threads other than the one that
// started the program.
int64_t OffThreadAllocations();

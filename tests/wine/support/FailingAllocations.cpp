#include "tests/wine/support/FailingAllocations.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<DWORD> FailingThread{0};  // no thread has id 0
}

void FailAllocationsOnThisThread() { FailingThread = GetCurrentThreadId(); }

// Every other form of new in libstdc++ comes through this one.
void* operator new(std::size_t size) {
    if (GetCurrentThreadId() == FailingThread) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#include "tests/wine/support/Allocations.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

const DWORD MainThread = GetCurrentThreadId();  // static initialisation runs on the main thread
std::atomic<DWORD> FailingThread{0};            // no thread has id 0
std::atomic<bool> FailNext{false};
std::atomic<int64_t> OffThread{0};

}  // namespace

void FailAllocationsOnThisThread() { FailingThread = GetCurrentThreadId(); }
void FailNextAllocation(bool armed) { FailNext = armed; }
int64_t OffThreadAllocations() { return OffThread; }

// Every other form of new in libstdc++ comes through this one.
void* operator new(std::size_t size) {
    const DWORD thread = GetCurrentThreadId();
    if (thread != MainThread) ++OffThread;
    if (thread == FailingThread || FailNext.exchange(false)) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#pragma once
// What a process holds, counted from outside it or by itself: threads and
// where they start, handles, windows, CPU time, and what Linux counts of the
// Unix process Wine runs it in.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

std::set<DWORD> ThreadsOf(DWORD processId);
// The process's open handles; 0 when they cannot be counted.
DWORD HandlesOf(DWORD processId);
// GetGuiResources on the process: GR_GDIOBJECTS or GR_USEROBJECTS.
DWORD GuiObjectsOf(DWORD processId, DWORD kind);
// The process's windows, top-level (shown or hidden) and their descendants.
int WindowsOf(DWORD processId);
// The process's visible top-level windows.
int32_t VisibleWindowsOf(DWORD processId);
// Whether the thread's start routine lies in the process's own executable
// (rather than in a system library).
bool StartsInProgram(DWORD processId, DWORD threadId);
// User plus kernel time of a thread so far, in ms; negative when unreadable.
double ThreadCpuMs(DWORD threadId);
// The thread's priority (THREAD_PRIORITY_...), or THREAD_PRIORITY_ERROR_RETURN.
int ThreadPriorityOf(DWORD threadId);

// The threads in after that are not in before.
std::set<DWORD> NewThreads(const std::set<DWORD>& before, const std::set<DWORD>& after);

// Those of this process's threads that start in its own executable: the
// player's, not winmm's.
std::set<DWORD> ThreadsOfThisProgram(const std::set<DWORD>& ids);

// Waits up to timeoutMs for this process to hold at most count threads
// again (winmm's threads for a closed device end shortly after it, and one
// that was ending when count was taken may be gone). False: it does not.
bool ThreadCountReturnsTo(size_t count, DWORD timeoutMs);

// Repeats attempt until a run of it leaves this process's threads as it
// found them, at most tries times: winmm starts threads of its own over its
// first few device openings, and the tests count threads and handles after those.
void RepeatUntilThreadsSettle(const std::function<void()>& attempt, int32_t tries);

// What Linux counts of a process under Wine, read through Wine's drive Z:.
// Each figure is -1 when it cannot be read.
struct UnixProcessFigures {
    int64_t residentKiB = -1;  // VmRSS
    int32_t threads = -1;
    int32_t fileDescriptors = -1;  // open descriptors
};
// The Unix process that Wine runs a Windows program in, found by an
// argument of its command line (Wine shows the Windows command line as the
// process's); 0 when there is none.
int32_t UnixProcessWithArgument(const std::string& argument);
UnixProcessFigures FiguresOfUnixProcess(int32_t pid);

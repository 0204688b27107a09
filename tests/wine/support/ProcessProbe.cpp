/*
 * Counts what a process holds, through Toolhelp snapshots, handle and GUI-resource queries, window
 * enumeration and thread times, and for the Unix side under Wine reads files under Z:\proc. Each
 * query opens and closes its own handle or snapshot, and returns 0, -1, false or an empty set when
 * it cannot read. No state is kept between calls except the cached address of
 * NtQueryInformationThread. The thread helpers build on ThreadsOf: snapshots taken before and
 * after an action are compared as sets. StartsInProgram tells the program's own threads from
 * library threads by where each thread's start address falls.
 */
#include "tests/wine/support/ProcessProbe.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where the thread began, as the system recorded it (ntdll's thread query
// ThreadQuerySetWin32StartAddress); 0 when unknown.
uintptr_t StartAddress(DWORD threadId) {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kWin32StartAddress = 9;
    // Looked up once per process. If ntdll lacks the export this stays null, and every call
    // returns 0.
    static const Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return 0;
    uintptr_t start = 0;
    // Any nonzero status counts as failure, and start is reset to 0 so a partly written value
    // never escapes.
    if (!query || query(thread, kWin32StartAddress, &start, sizeof start, nullptr) != 0) start = 0;
    CloseHandle(thread);
    return start;
}

double FiletimeMs(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // FILETIME counts 100-ns units, 10,000 per millisecond. For example, 25,000,000 units give
    // 2500 ms.
    return value.QuadPart / 10000.0;
}

struct WindowCount {
    DWORD processId;
    int count;
};

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    // Counts every descendant that EnumChildWindows reports, without checking which process owns
    // it.
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindowAndChildren(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    // Windows of other processes are skipped. Returning TRUE keeps the enumeration going.
    if (owner != search->processId) return TRUE;
    ++search->count;
    EnumChildWindows(hwnd, CountChild, reinterpret_cast<LPARAM>(&search->count));
    return TRUE;
}

BOOL CALLBACK CountVisible(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    // Only top-level windows are seen here, since EnumWindows does not descend into children.
    if (owner == search->processId && IsWindowVisible(hwnd)) ++search->count;
    return TRUE;
}

}  // namespace

std::set<DWORD> ThreadsOf(DWORD processId) {
    std::set<DWORD> threads;
    // The snapshot lists the threads of every process, so the entries are filtered by owner below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) threads.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return threads;
}

DWORD HandlesOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 0;
    DWORD count = 0;
    // A failed count is reported as 0, the same as a process that could not be opened.
    if (!GetProcessHandleCount(process, &count)) count = 0;
    CloseHandle(process);
    return count;
}

DWORD GuiObjectsOf(DWORD processId, DWORD kind) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 0;
    DWORD count = GetGuiResources(process, kind);
    CloseHandle(process);
    return count;
}

int WindowsOf(DWORD processId) {
    WindowCount search{processId, 0};
    EnumWindows(CountWindowAndChildren, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

int32_t VisibleWindowsOf(DWORD processId) {
    WindowCount search{processId, 0};
    EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

bool StartsInProgram(DWORD processId, DWORD threadId) {
    // Takes a module snapshot of the target process. Its first entry gives the image range the
    // start address is tested against.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32 program = {};
    program.dwSize = sizeof program;
    const bool listed = Module32First(snapshot, &program);  // the executable comes first
    CloseHandle(snapshot);
    const auto start = StartAddress(threadId);
    const auto base = reinterpret_cast<uintptr_t>(program.modBaseAddr);
    // A start address of 0 (unknown) fails the range test. Threads whose start cannot be read are
    // therefore not counted as the program's.
    return listed && start >= base && start < base + program.modBaseSize;
}

double ThreadCpuMs(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return -1;
    FILETIME created, exited, kernel, user;
    const bool read = GetThreadTimes(thread, &created, &exited, &kernel, &user);
    CloseHandle(thread);
    // -1 marks an unreadable thread, since a real total is never negative.
    return read ? FiletimeMs(kernel) + FiletimeMs(user) : -1;
}

int ThreadPriorityOf(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    const int priority = GetThreadPriority(thread);
    CloseHandle(thread);
    return priority;
}

std::set<DWORD> NewThreads(const std::set<DWORD>& before, const std::set<DWORD>& after) {
    std::set<DWORD> fresh;
    for (DWORD id : after) {
        if (!before.count(id)) fresh.insert(id);
    }
    return fresh;
}

std::set<DWORD> ThreadsOfThisProgram(const std::set<DWORD>& ids) {
    std::set<DWORD> own;
    for (DWORD id : ids) {
        // A new module snapshot of this process is taken for each id.
        if (StartsInProgram(GetCurrentProcessId(), id)) own.insert(id);
    }
    return own;
}

bool ThreadCountReturnsTo(size_t count, DWORD timeoutMs) {
    // waited counts only the 10 ms sleeps, not the time spent taking snapshots, so the real wait
    // can exceed timeoutMs. With timeoutMs 100, the thread count is checked 11 times.
    for (DWORD waited = 0;; waited += 10) {
        if (ThreadsOf(GetCurrentProcessId()).size() <= count) return true;
        if (waited >= timeoutMs) return false;
        Sleep(10);
    }
}

void RepeatUntilThreadsSettle(const std::function<void()>& attempt, int32_t tries) {
    for (int32_t i = 0; i < tries; ++i) {
        std::set<DWORD> before = ThreadsOf(GetCurrentProcessId());
        attempt();
        // Sets are compared, not sizes, so a run that ends one thread and starts another still
        // counts as unsettled. After tries runs without settling, it returns without any signal.
        if (ThreadsOf(GetCurrentProcessId()) == before) return;
    }
}

namespace {

// For pid 1234 and entry "status" this gives Z:\proc\1234\status.
std::string UnixPath(int32_t pid, const char* entry) { return "Z:\\proc\\" + std::to_string(pid) + "\\" + entry; }

// The whole of a small file; empty when it cannot be read.
std::string ReadWhole(const std::string& path) {
    std::string content;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return content;
    char block[4096];
    // Reads in 4096-byte blocks until fread returns 0 at end of file or on error.
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) content.append(block, got);
    std::fclose(file);
    return content;
}

// The number after "Name:" at the start of a line of /proc/PID/status; -1
// when absent.
int64_t StatusField(const std::string& status, const char* name) {
    const std::string label = std::string(name) + ":";
    // at moves to the start of the next line. On the last line find returns npos, and npos + 1
    // wraps to 0; the break below keeps that from restarting the scan.
    for (size_t at = 0; at < status.size(); at = status.find('\n', at) + 1) {
        if (status.compare(at, label.size(), label) == 0)
            return std::strtoll(status.c_str() + at + label.size(), nullptr, 10);
        if (status.find('\n', at) == std::string::npos) break;
    }
    return -1;
}

// Names in a folder other than "." and ".."; -1 when it cannot be listed.
int32_t EntriesIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    int32_t count = 0;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

}  // namespace

int32_t UnixProcessWithArgument(const std::string& argument) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::string wanted(1, '\0');
    // wanted is NUL, argument, NUL, so only a whole argument matches, never part of a longer one.
    wanted.append(argument).push_back('\0');
    int32_t match = 0;
    do {
        const int32_t pid = std::atoi(found.cFileName);
        // Non-numeric entries such as "self" give 0 and are skipped. In a do-while, continue still
        // runs the loop condition, so the search moves to the next entry.
        if (pid <= 0) continue;
        // Arguments, each ended by a NUL.
        std::string arguments(1, '\0');
        // The leading NUL lets the first argument match the same NUL-framed pattern as the others.
        arguments += ReadWhole(UnixPath(pid, "cmdline"));
        if (arguments.find(wanted) != std::string::npos) match = pid;
    } while (!match && FindNextFileA(search, &found));
    FindClose(search);
    return match;
}

UnixProcessFigures FiguresOfUnixProcess(int32_t pid) {
    // An unreadable status file gives an empty string, so both status figures stay -1.
    const std::string status = ReadWhole(UnixPath(pid, "status"));
    UnixProcessFigures figures;
    figures.residentKiB = StatusField(status, "VmRSS");
    figures.threads = static_cast<int32_t>(StatusField(status, "Threads"));
    figures.fileDescriptors = EntriesIn(UnixPath(pid, "fd"));
    return figures;
}

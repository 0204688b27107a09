/*
 * Counts what this test process holds, and what the Unix process behind a Wine program holds, so
 * tests can compare the figures before and after the player runs. Thread ids come from a Toolhelp
 * snapshot. NewThreads and ThreadsOfThisProgram narrow a later snapshot to the threads added since
 * an earlier one whose start routine lies in this program's image. The Unix figures are read as
 * files under Z:\proc.
 */
#include "tests/wine/player/ProcessProbe.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::set<DWORD> ThreadIds() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot holds every thread in the system, so only those owned by this process are
        // kept.
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

DWORD HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

namespace {

BOOL CALLBACK CountOwnVisible(HWND hwnd, LPARAM counter) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // counter is the address of VisibleWindowCount's int32_t; returning TRUE keeps the enumeration
    // going over every top-level window.
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd)) ++*reinterpret_cast<int32_t*>(counter);
    return TRUE;
}

// The start routine CreateThread was given, through ntdll's thread query
// ThreadQuerySetWin32StartAddress.
uintptr_t StartAddress(DWORD threadId) {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kWin32StartAddress = 9;
    // Resolved once, on the first call; null when ntdll lacks the export, and then every thread
    // reports 0.
    static const Query query =
        reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return 0;
    uintptr_t start = 0;
    // 0 comes back whenever the thread cannot be opened or queried, and InThisProgram rejects it
    // because no image starts at address 0.
    if (!query || query(thread, kWin32StartAddress, &start, sizeof start, nullptr) != 0) start = 0;
    CloseHandle(thread);
    return start;
}

bool InThisProgram(uintptr_t address) {
    auto base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    uintptr_t begin = reinterpret_cast<uintptr_t>(base);
    // SizeOfImage from the PE header bounds the range: the base itself counts, the first byte past
    // the image does not.
    return address >= begin && address < begin + nt->OptionalHeader.SizeOfImage;
}

double Seconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // FILETIME counts 100 ns units, so 25,000,000 gives 2.5 s.
    return value.QuadPart / 1e7;
}

}  // namespace

int32_t VisibleWindowCount() {
    int32_t count = 0;
    EnumWindows(CountOwnVisible, reinterpret_cast<LPARAM>(&count));
    return count;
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
        if (InThisProgram(StartAddress(id))) own.insert(id);
    }
    return own;
}

bool ThreadCountReturnsTo(size_t count, DWORD timeoutMs) {
    // waited adds up only the sleeps, not the time ThreadIds takes: with timeoutMs 25 the count is
    // checked at 0, 10, 20 and 30 before false, and with 0 just once.
    for (DWORD waited = 0;; waited += 10) {
        if (ThreadIds().size() <= count) return true;
        if (waited >= timeoutMs) return false;
        Sleep(10);
    }
}

void RepeatUntilThreadsSettle(const std::function<void()>& attempt, int32_t tries) {
    for (int32_t i = 0; i < tries; ++i) {
        std::set<DWORD> before = ThreadIds();
        attempt();
        // Sets are compared rather than sizes, so one thread ending while another starts is still
        // a change. After tries unsettled runs it returns silently, and tries of 0 or less runs
        // nothing.
        if (ThreadIds() == before) return;
    }
}

double ThreadCpuSeconds(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return -1;
    FILETIME created, exited, kernel, user;
    BOOL ok = GetThreadTimes(thread, &created, &exited, &kernel, &user);
    CloseHandle(thread);
    return ok ? Seconds(kernel) + Seconds(user) : -1;
}

namespace {

std::string UnixPath(int32_t pid, const char* entry) {
    // Z: is Wine's drive for the Unix root, so pid 1234 and "status" give Z:\proc\1234\status.
    return "Z:\\proc\\" + std::to_string(pid) + "\\" + entry;
}

// The whole of a small file; empty when it cannot be read.
std::string ReadWhole(const std::string& path) {
    std::string content;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return content;
    char block[4096];
    // Read in blocks until fread yields nothing, so the file's size need not be known first.
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) content.append(block, got);
    std::fclose(file);
    return content;
}

// The number after "Name:" at the start of a line of /proc/PID/status; -1
// when absent.
int64_t StatusField(const std::string& status, const char* name) {
    const std::string label = std::string(name) + ":";
    for (size_t at = 0; at < status.size(); at = status.find('\n', at) + 1) {
        if (status.compare(at, label.size(), label) == 0) return std::strtoll(status.c_str() + at + label.size(), nullptr, 10);
        // Without this break, at = npos + 1 would wrap to 0 and the scan would start over.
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
    // The argument is framed by NULs and the command line gets a leading NUL, so only a whole
    // argument matches: song.xm is found after player.exe but mysong.xm is not.
    std::string wanted(1, '\0');
    wanted.append(argument).push_back('\0');
    int32_t match = 0;
    do {
        const int32_t pid = std::atoi(found.cFileName);
        // atoi gives 0 for names that are not numbers; continue in a do-while still goes to the
        // condition, so the search moves on.
        if (pid <= 0) continue;
        // Arguments, each ended by a NUL.
        std::string arguments(1, '\0');
        arguments += ReadWhole(UnixPath(pid, "cmdline"));
        if (arguments.find(wanted) != std::string::npos) match = pid;
    } while (!match && FindNextFileA(search, &found));
    FindClose(search);
    return match;
}

UnixProcessFigures FiguresOfUnixProcess(int32_t pid) {
    const std::string status = ReadWhole(UnixPath(pid, "status"));
    UnixProcessFigures figures;
    figures.residentKiB = StatusField(status, "VmRSS");
    figures.threads = static_cast<int32_t>(StatusField(status, "Threads"));
    figures.fileDescriptors = EntriesIn(UnixPath(pid, "fd"));
    return figures;
}

// Vellumar for a few minutes on a crowded desktop, driven from this process
// as a user would and measured from outside: 400 windows of ours with long
// CP936 titles, blanks and duplicates; refreshes while windows come and go;
// entries of gone windows used; thousands of slider steps; the About window
// opened and closed a hundred times. At the end its Wine process holds no
// more than after the first warm-up, and it ends with exit code 0.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/support/AboutWindowProbe.h"
#include "tests/wine/support/OwnDesktop.h"
#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/RemoteList.h"

namespace {

constexpr int kWindows = 400;
constexpr int kRefreshes = 50;
constexpr int kChurnEvery = 5;  // every fifth refresh runs while windows come and go
constexpr int kChurnWindows = 6;
constexpr int kSliderSteps = 5000;
constexpr int kStepsPerBatch = 250;
constexpr int kAboutOpenings = 100;
constexpr int64_t kRssGrowthKiB = 4 * 1024;

// Titles of at least 250 bytes in CP936; every tenth one repeats the one
// before it, and a few are blanks only (some of them alike too).
std::string SoakTitle(int i) {
    if (i % 50 == 25) return std::string(1 + i % 3, ' ');
    if (i % 10 == 5) --i;
    std::string title;
    while (title.size() < 250) title += "很长的窗口标题";
    return title + std::to_string(i);
}

// The list as it must be: our windows from the first made (the lowest of
// them in Z order) up, then the slider's target and Vellumar, made last.
std::vector<ListEntry> ExpectedEntries(const std::vector<HWND>& windows, HWND target, HWND vellumar) {
    std::vector<ListEntry> entries;
    for (size_t i = 0; i < windows.size(); ++i) {
        entries.push_back({SoakTitle(static_cast<int>(i)), HandleOfWindow(windows[i])});
    }
    entries.push_back({"滑块目标窗口", HandleOfWindow(target)});
    entries.push_back({"Vellumar", HandleOfWindow(vellumar)});
    return entries;
}

// Where two listings part, for the failure message.
std::string FirstDifference(const std::vector<ListEntry>& got, const std::vector<ListEntry>& expected) {
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const auto describe = [](const std::vector<ListEntry>& list, size_t i) {
        return i < list.size() ? "window " + std::to_string(list[i].value) + " (" +
                                     std::to_string(list[i].text.size()) + " bytes of title)"
                               : std::string("the end");
    };
    return "entry " + std::to_string(at) + " of " + std::to_string(got.size()) + ": " + describe(got, at) +
           ", expected " + describe(expected, at) + " of " + std::to_string(expected.size());
}

// The slider's position after a key, as the track bar moves (a page is one step).
int PositionAfter(WPARAM key, int position) {
    switch (key) {
    case VK_HOME: return 1;
    case VK_END: return 255;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NEXT: return std::min(position + 1, 255);
    default: return std::max(position - 1, 1);  // VK_LEFT, VK_UP, VK_PRIOR
    }
}

// A fixed walk over every key the slider takes, mostly single steps.
WPARAM KeyOfStep(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t pick = (seed >> 16) % 100;
    if (pick < 1) return VK_HOME;
    if (pick < 2) return VK_END;
    const WPARAM steps[] = {VK_RIGHT, VK_LEFT, VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR};
    return steps[pick % 6];
}

int LayeredAlpha(HWND hwnd) {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) || flags != LWA_ALPHA) return -1;
    return alpha;
}

void Print(const char* what, const UnixProcessFigures& f) {
    std::printf("%s: VmRSS %lld KiB, %d threads, %d open file descriptors\n", what,
                static_cast<long long>(f.residentKiB), f.threads, f.fileDescriptors);
}

struct Durations {
    std::vector<double> ms;
    void Print(const char* what) const {
        if (ms.empty()) return;
        double total = 0;
        for (double m : ms) total += m;
        std::printf("%s: mean %.0f ms, slowest %.0f ms over %zu\n", what, total / ms.size(),
                    *std::max_element(ms.begin(), ms.end()), ms.size());
    }
};

// Lives on a desktop of its own, with the windows it makes and Vellumar's.
class Soak {
public:
    // Makes our windows and starts Vellumar above them.
    void Start() {
        for (int i = 0; i < kWindows; ++i) ours.push_back(desk.Add(SoakTitle(i).c_str()));
        target = desk.Add("滑块目标窗口");
        // Names the process Wine starts, so that Linux's view of it can be found.
        const std::string tag = "soak-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        ASSERT_TRUE(app.Start(tag)) << "vellumar.exe did not show MainWindow";
        unixPid = UnixProcessWithArgument(tag);
        ASSERT_GT(unixPid, 0) << "Vellumar's Unix process not found";
        controls = ControlsOf(app);
        ASSERT_TRUE(controls.list && controls.slider && controls.refresh);
    }
    // Refreshes, slider steps and About openings, and the figures.
    void Run();

private:
    int Position() { return static_cast<int>(SendMessageA(controls.slider, TBM_GETPOS, 0, 0)); }
    void PostKey(WPARAM key) {
        PostMessageA(controls.slider, WM_KEYDOWN, key, 1);
        PostMessageA(controls.slider, WM_KEYUP, key, 0xC0000001);
    }

    // Clicks "刷新列表" with the desktop still and checks the whole list.
    void RefreshAndCheck(Durations& refreshes) {
        std::vector<HWND> made{app.MainWindow(), target};
        made.insert(made.end(), ours.rbegin(), ours.rend());
        made.push_back(desk.hwnd());
        ASSERT_TRUE(StandInOrder(made)) << "the desktop does not stand as made";
        const double start = NowMs();
        ASSERT_TRUE(ClickRefreshAndWait(controls));
        refreshes.ms.push_back(NowMs() - start);
        const std::vector<ListEntry> entries = RemoteListEntries(controls.list);
        const std::vector<ListEntry> expected = ExpectedEntries(ours, target, app.MainWindow());
        EXPECT_TRUE(entries == expected) << FirstDifference(entries, expected);
    }

    // Clicks "刷新列表" while windows are made and destroyed; then destroys
    // the listed ones it made, and uses their entries.
    void RefreshWhileWindowsComeAndGo(int round) {
        ASSERT_TRUE(ClickRefreshAndWait(controls, [&] {
            for (int i = 0; i < kChurnWindows; ++i) {
                coming.push_back(desk.Add(("来去的窗口" + std::to_string(round * kChurnWindows + i)).c_str()));
                if (coming.size() > kChurnWindows) {
                    desk.Remove(coming.front());
                    coming.erase(coming.begin());
                }
            }
        }));
        std::vector<int> goneEntries;
        for (HWND hwnd : coming) {
            const int entry = RemoteEntryOf(controls.list, HandleOfWindow(hwnd));
            if (entry >= 0) goneEntries.push_back(entry);
            desk.Remove(hwnd);
        }
        coming.clear();
        for (int entry : goneEntries) {
            SendMessageA(controls.list, LB_SETCURSEL, entry, 0);
            const int before = Position();
            PostKey(before == 255 ? VK_LEFT : VK_RIGHT);
            // Only the message loop takes a posted key: the slider moving
            // shows that Vellumar is still answering.
            EXPECT_TRUE(WaitAnswering([&] { return Position() != before; }, 5000)) << "entry " << entry;
        }
        EXPECT_TRUE(app.Running());
    }

    WindowOnThread desk{"最底下的窗口"};  // made first: below all our others
    std::vector<HWND> ours, coming;
    HWND target = nullptr;
    VellumarProcess app;
    int32_t unixPid = 0;
    MainWindowControls controls{};
};

void Soak::Run() {
    AboutWindowProbe about(app);
    // Warm-up: the first refresh, and the first About opening, whose sound
    // starts a thread of Wine's that lives as long as the process.
    ASSERT_TRUE(ClickRefreshAndWait(controls));
    ASSERT_TRUE(about.Open());
    ASSERT_TRUE(about.Close());
    Sleep(2000);
    const UnixProcessFigures baseline = FiguresOfUnixProcess(unixPid);
    Print("after the warm-up", baseline);
    ASSERT_GT(baseline.residentKiB, 0);
    ASSERT_GT(baseline.threads, 0);
    ASSERT_GT(baseline.fileDescriptors, 0);

    Durations refreshes;
    int churnRounds = 0;
    for (int r = 1; r <= kRefreshes; ++r) {
        if (r % kChurnEvery == 0) {
            RefreshWhileWindowsComeAndGo(churnRounds++);
        } else {
            RefreshAndCheck(refreshes);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    refreshes.Print("refresh with 400 windows of ours (click to list complete)");

    const int targetEntry = RemoteEntryOf(controls.list, HandleOfWindow(target));
    ASSERT_GE(targetEntry, 0) << "the slider's target is not listed";
    SendMessageA(controls.list, LB_SETCURSEL, targetEntry, 0);
    int position = Position();
    uint32_t seed = 1;
    for (int done = 0; done < kSliderSteps; done += kStepsPerBatch) {
        for (int i = 0; i < kStepsPerBatch; ++i) {
            const WPARAM key = KeyOfStep(seed);
            PostKey(key);
            position = PositionAfter(key, position);
        }
        // Read once every key has been handled, not when a passing state
        // happens to match the final one.
        ASSERT_TRUE(PostedMessagesHandled(controls, 20000)) << "after " << done + kStepsPerBatch << " steps";
        ASSERT_EQ(Position(), position) << "after " << done + kStepsPerBatch << " steps";
        ASSERT_EQ(LayeredAlpha(target), 255 - position) << "after " << done + kStepsPerBatch << " steps";
    }

    Durations firstCaptions;
    const int waits[] = {0, 40, 150, 400, 900};  // ms the window stays open
    for (int i = 0; i < kAboutOpenings; ++i) {
        ASSERT_TRUE(about.Open()) << "opening " << i;
        const int wait = waits[i % 5];
        if (wait > 0) {
            const CaptionLog log = about.Record(2, 3000);
            if (log.changes.size() >= 2) firstCaptions.ms.push_back(log.changes[1].at);
            const double left = wait - (NowMs() - about.OpenedAt());
            if (left > 0) Sleep(static_cast<DWORD>(left));
        }
        ASSERT_TRUE(about.Close()) << "closing " << i;
    }
    firstCaptions.Print("About window: opening to its first caption");

    UnixProcessFigures end = FiguresOfUnixProcess(unixPid);
    // Threads of a closed sound device end a moment after it.
    for (int i = 0; i < 20 && (end.threads != baseline.threads || end.fileDescriptors != baseline.fileDescriptors);
         ++i) {
        Sleep(500);
        end = FiguresOfUnixProcess(unixPid);
    }
    Print("at the end", end);
    std::printf("VmRSS grew by %lld KiB\n", static_cast<long long>(end.residentKiB - baseline.residentKiB));
    EXPECT_LE(end.residentKiB - baseline.residentKiB, kRssGrowthKiB);
    EXPECT_EQ(end.threads, baseline.threads);
    EXPECT_EQ(end.fileDescriptors, baseline.fileDescriptors);

    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u);
}

TEST(Soak, CrowdedDesktopAndLongUse) {
    RunOnDesktopOfItsOwn([] {
        Soak soak;
        soak.Start();
        if (!::testing::Test::HasFatalFailure()) soak.Run();
    });
}

}  // namespace

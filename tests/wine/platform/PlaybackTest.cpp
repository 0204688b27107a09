// Runs with ALSA's default device writing what it plays to a raw file (see
// this folder's CMakeLists.txt), so the PCM the player sends can be checked.
// Nothing paces that device: Wine hands it PCM several times faster than
// real time, so a wait captures at least as much audio as it lasts.

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "about/AboutSong.h"
#include "platform/ModulePlayer_win.h"
#include "platform/WaveOut_win.h"
#include "tests/wine/support/Allocations.h"
#include "tests/wine/support/PcmCapture.h"
#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/TinyXm.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSongFrames = 16 * 5 * kRate / 50;  // 16 rows of 5 ticks at 125 BPM
// Wine ends a stream that is reset with a period of its own.
constexpr int32_t kResetTail = kRate / 10;
constexpr int32_t kMaxStartOffset = kRate / 10;
constexpr double kSameSignal = 0.999;
// winmm's threads for a closed device end a moment later; on a busy machine
// that moment can take seconds.
constexpr DWORD kThreadsEndWithinMs = 10000;

int32_t Length(const std::vector<uint8_t>& image) { return static_cast<int32_t>(image.size()); }

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

class PlayerWithCapture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(CapturePath().empty()) << "VELLUMAR_CAPTURE names no file (run through ctest)";
        ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device: is HOME's .asoundrc read?";
        RepeatUntilThreadsSettle(
            [this] {
                PlayModule(song_.data(), Length(song_), Looping::Forever);
                StopModule();
            },
            5);
    }
    void TearDown() override { StopModule(); }

    // Plays for the given time, stops, and returns what reached the device.
    Pcm PlayAndCapture(Looping looping, DWORD milliseconds) {
        EXPECT_TRUE(PlayModule(song_.data(), Length(song_), looping));
        Sleep(milliseconds);
        StopModule();
        return ReadCapture();
    }

    // Returns the match, to find the song's frames in the capture.
    PcmMatch ExpectEngineRender(Pcm capture, Looping looping, int32_t minFrames, const char* what) {
        capture.resize(2 * std::max(Frames(capture) - kResetTail, 0));
        Pcm reference = RenderReference(song_, Frames(capture), looping);
        EXPECT_FALSE(reference.empty()) << "the engine cannot load the test song";
        if (reference.empty()) return {};
        PcmMatch match = FindReference(capture, reference, kMaxStartOffset);
        EXPECT_GE(match.offset, 0) << what << ": the song's start is not in the first 100 ms";
        EXPECT_GE(match.correlation, kSameSignal) << what << " at offset " << match.offset;
        EXPECT_GE(match.worstBlock, kSameSignal) << what << ": differs at frame " << match.worstBlockAt;
        EXPECT_GE(match.frames, minFrames) << what << ": the capture ends early";
        std::printf(
            "%s: offset %d frames, %d frames of device padding left out, %d frames compared, correlation "
            "%.6f, worst 50 ms %.6f\n",
            what, match.offset, match.padding, match.frames, match.correlation, match.worstBlock);
        return match;
    }

    std::vector<uint8_t> song_ = TinyXmSong();
};

struct LoopCase {
    Looping looping;
    const char* what;
};
const LoopCase kLoopCases[] = {
    {Looping::Forever, "looping: goes on at the restart position"},
    {Looping::Once, "not looping: falls silent at the end"},
};

TEST_F(PlayerWithCapture, DeviceGetsWhatTheEngineRenders) {
    for (const auto& c : kLoopCases) {
        Pcm capture = PlayAndCapture(c.looping, 2600);
        const PcmMatch match = ExpectEngineRender(capture, c.looping, kSongFrames + kRate / 2, c.what);
        // Where the song's one pass ends in the capture, the device's padding counted in.
        const int32_t songEnd = std::max(match.offset, 0) + match.padding + kSongFrames;
        double tail = Rms(capture, songEnd, Frames(capture));
        if (c.looping == Looping::Forever) {
            EXPECT_GT(tail, 100) << c.what;
        } else {
            EXPECT_EQ(tail, 0) << c.what;
        }
    }
}

TEST_F(PlayerWithCapture, StartingAgainRestartsTheSong) {
    std::set<DWORD> before = ThreadsOf(GetCurrentProcessId());
    ASSERT_TRUE(PlayModule(song_.data(), Length(song_), Looping::Forever));
    Sleep(600);
    ASSERT_TRUE(PlayModule(song_.data(), Length(song_), Looping::Forever));
    Sleep(1000);
    std::set<DWORD> mixing = ThreadsOfThisProgram(NewThreads(before, ThreadsOf(GetCurrentProcessId())));
    StopModule();
    // Each opening starts the capture file afresh: it holds the second start only.
    ExpectEngineRender(ReadCapture(), Looping::Forever, kRate * 9 / 10, "after starting again");
    EXPECT_EQ(mixing.size(), 1u) << "mixing threads after starting again";
}

TEST_F(PlayerWithCapture, NonPositiveLengthLeavesTheSongPlaying) {
    ASSERT_TRUE(PlayModule(song_.data(), Length(song_), Looping::Forever));
    Sleep(400);
    EXPECT_FALSE(PlayModule(song_.data(), 0, Looping::Forever));
    EXPECT_FALSE(PlayModule(song_.data(), -1, Looping::Forever));
    Sleep(800);
    StopModule();
    ExpectEngineRender(ReadCapture(), Looping::Forever, kRate * 11 / 10, "played on through the refusals");
}

struct BadImageCase {
    std::vector<uint8_t> image;
    const char* what;
};

TEST_F(PlayerWithCapture, UnreadableModuleStopsTheSongAndHoldsNothing) {
    std::vector<uint8_t> wrongSignature = song_;
    wrongSignature[0] = 'X';
    const BadImageCase cases[] = {
        {std::vector<uint8_t>(song_.begin(), song_.begin() + 40), "cut inside the header"},
        {wrongSignature, "not an extended module"},
        {std::vector<uint8_t>(500, 0xA5), "noise"},
    };
    std::set<DWORD> threadsBefore = ThreadsOf(GetCurrentProcessId());
    DWORD handlesBefore = HandlesOf(GetCurrentProcessId());
    for (const auto& c : cases) {
        ASSERT_TRUE(PlayModule(song_.data(), Length(song_), Looping::Forever));
        EXPECT_FALSE(PlayModule(c.image.data(), Length(c.image), Looping::Forever)) << c.what;
        EXPECT_EQ(ThreadsOfThisProgram(NewThreads(threadsBefore, ThreadsOf(GetCurrentProcessId()))).size(), 0u)
            << c.what << ": the song's thread is left";
        EXPECT_TRUE(ThreadCountReturnsTo(threadsBefore.size(), kThreadsEndWithinMs)) << c.what << ": threads are left";
        EXPECT_EQ(HandlesOf(GetCurrentProcessId()), handlesBefore) << c.what << ": handles are left";
    }
}

TEST_F(PlayerWithCapture, OneMixingThreadAtTimeCriticalPriority) {
    std::set<DWORD> before = ThreadsOf(GetCurrentProcessId());
    ASSERT_TRUE(PlayModule(AboutSong, AboutSongLength, Looping::Forever));
    Sleep(200);
    std::set<DWORD> mixing = ThreadsOfThisProgram(NewThreads(before, ThreadsOf(GetCurrentProcessId())));
    ASSERT_EQ(mixing.size(), 1u) << "threads the player started";
    EXPECT_EQ(ThreadPriorityOf(*mixing.begin()), THREAD_PRIORITY_TIME_CRITICAL);
}

TEST_F(PlayerWithCapture, MixingThreadAllocatesNothing) {
    int64_t before = OffThreadAllocations();
    ASSERT_TRUE(PlayModule(AboutSong, AboutSongLength, Looping::Forever));
    Sleep(1000);
    StopModule();
    EXPECT_EQ(OffThreadAllocations() - before, 0);
}

DWORD WINAPI WaitForWake(void* wake) {
    WaitForSingleObject(wake, INFINITE);
    return 0;
}

double ElapsedMs(const std::function<void()>& run) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    run();
    QueryPerformanceCounter(&after);
    return Milliseconds(before, after);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What a stop costs without the player: a waiting thread woken and joined,
// and a device with its buffers queued reset and closed.
double ReferenceStopMs() {
    WaveOut out;
    if (!out.Open()) return -1;
    for (int32_t i = 0; i < WaveOut::kBufferCount; ++i) {
        int16_t* buffer = out.NextFree();
        if (!buffer) break;
        std::fill(buffer, buffer + 2 * WaveOut::kBufferFrames, int16_t{0});
        out.WriteNext();
    }
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WaitForWake, wake, 0, nullptr);
    const double ms = ElapsedMs([&] {
        SetEvent(wake);
        WaitForSingleObject(thread, INFINITE);
        out.Close();
    });
    CloseHandle(thread);
    CloseHandle(wake);
    return ms;
}

// Each stop is timed beside a reference stop, so that a busy machine slows
// both alike; a stop that waited for the song or its buffers would be slower
// every time, while a stop held up by the machine is slower once: the median
// of the differences tells them apart.
TEST_F(PlayerWithCapture, StopReturnsWithinAFewMilliseconds) {
    std::vector<double> stops, references, differences;
    constexpr int kStops = 10;
    for (int i = 0; i < kStops; ++i) {
        ASSERT_TRUE(PlayModule(song_.data(), Length(song_), Looping::Forever));
        Sleep(150 + 20 * i);
        stops.push_back(ElapsedMs(StopModule));
        references.push_back(ReferenceStopMs());
        ASSERT_GE(references.back(), 0) << "the device did not open";
        differences.push_back(stops.back() - references.back());
    }
    std::printf("StopModule: median %.2f ms, slowest %.2f ms over %d stops; bare device and thread: median %.2f ms\n",
                Median(stops), *std::max_element(stops.begin(), stops.end()), kStops, Median(references));
    EXPECT_LT(Median(differences), 20.0) << "ms more than the bare device and thread, in the median";
    // The quickest of a few: only being descheduled makes one slower.
    double quickestIdle = 1e9;
    for (int i = 0; i < 5; ++i) quickestIdle = std::min(quickestIdle, ElapsedMs(StopModule));
    EXPECT_LT(quickestIdle, 1.0) << "nothing plays: nothing to wait for";
}

TEST_F(PlayerWithCapture, HundredPlayStopCyclesLeaveThreadsAndHandles) {
    size_t threadsBefore = ThreadsOf(GetCurrentProcessId()).size();
    DWORD handlesBefore = HandlesOf(GetCurrentProcessId());
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(PlayModule(song_.data(), Length(song_), i % 2 == 0 ? Looping::Forever : Looping::Once))
            << "cycle " << i;
        if (i % 10 == 0) Sleep(50);  // some cycles let the thread fill buffers first
        StopModule();
    }
    EXPECT_TRUE(ThreadCountReturnsTo(threadsBefore, kThreadsEndWithinMs))
        << ThreadsOf(GetCurrentProcessId()).size() << " threads, not " << threadsBefore;
    EXPECT_EQ(HandlesOf(GetCurrentProcessId()), handlesBefore);
}

}  // namespace

// PlayModule on a processor without SSE2, through a seam: this program's
// ProcessorHasSse2 stands in for the CPUID check.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include "about/AboutSong.h"
#include "platform/Processor.h"
#include "platform/ModulePlayer_win.h"
#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/PcmCapture.h"

namespace {
// Counts calls to the replacement ProcessorHasSse2, so a test can tell that PlayModule asked.
int32_t ProcessorQuestions = 0;
}  // namespace

// Defined in this program so that PlayModule links against it instead of the CPUID check; it
// always answers no.
bool ProcessorHasSse2() {
    ++ProcessorQuestions;
    return false;
}

namespace {

// Requires a working capture device, so a refusal cannot come from a missing device; the capture
// file is deleted so the byte count starts empty.
class PlayerWithoutSse2 : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(CapturePath().empty()) << "this test needs its capture HOME";
        ASSERT_GT(waveOutGetNumDevs(), 0u) << "the capture HOME gives a wave output device";
        DeleteFileA(CapturePath().c_str());
    }
};

TEST_F(PlayerWithoutSse2, PlayModuleRefusesAndTouchesNothing) {
    for (Looping looping : {Looping::Forever, Looping::Once}) {
        // The counter is read before each call, so each looping mode must ask on its own.
        const int32_t questions = ProcessorQuestions;
        const std::set<DWORD> threadsBefore = ThreadsOf(GetCurrentProcessId());
        EXPECT_FALSE(PlayModule(AboutSong, AboutSongLength, looping))
            << (looping == Looping::Forever ? "looping" : "once");
        EXPECT_GT(ProcessorQuestions, questions) << "PlayModule did not ask about the processor";
        EXPECT_EQ(ThreadsOfThisProgram(NewThreads(threadsBefore, ThreadsOf(GetCurrentProcessId()))).size(), 0u)
            << "a mixing thread was started";
        StopModule();
    }
    // The wait lets any queued write reach the capture before its size is read.
    Sleep(300);
    EXPECT_LE(CaptureBytes(), 0) << "sound reached the device";
}

// Twenty refusals in a row must leave the process's handle count unchanged.
TEST_F(PlayerWithoutSse2, RepeatedRefusalsLeakNoHandles) {
    const DWORD handlesBefore = HandlesOf(GetCurrentProcessId());
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(PlayModule(AboutSong, AboutSongLength, Looping::Forever));
    EXPECT_EQ(HandlesOf(GetCurrentProcessId()), handlesBefore);
}

}  // namespace

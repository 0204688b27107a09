// Runs on an emulated Pentium III (QEMU_CPU=pentium3): SSE, but no SSE2.
// The real CPUID check keeps the engine from running, and vellumar.exe
// works as it does without a sound device.
#include <gtest/gtest.h>
#include <windows.h>

#include <cpuid.h>

#include "about/AboutSong.h"
#include "platform/Processor.h"
#include "platform/ModulePlayer_win.h"
#include "tests/wine/support/AboutWindowProbe.h"
#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/PcmCapture.h"

namespace {

// Fixture that fails unless CPUID reports SSE without SSE2, so the real processor check is
// exercised.
class OnPentium3 : public testing::Test {
protected:
    void SetUp() override {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        // Leaf 1 puts the feature flags in EDX; __get_cpuid returns false if the processor lacks
        // that leaf.
        ASSERT_TRUE(__get_cpuid(1, &eax, &ebx, &ecx, &edx));
        ASSERT_TRUE((edx & bit_SSE) && !(edx & bit_SSE2))
            << "not a processor with SSE and without SSE2 (CPUID 1 EDX " << std::hex << edx << "): is QEMU_CPU set?";
        ASSERT_FALSE(CapturePath().empty()) << "this test needs its capture HOME";
        // Deleting the capture first means any bytes counted later were written during this test.
        DeleteFileA(CapturePath().c_str());
    }
};

TEST_F(OnPentium3, PlayModuleRefusesTheSong) {
    // The real check, not a replacement, must report no SSE2 here.
    EXPECT_FALSE(ProcessorHasSse2());
    const std::set<DWORD> threadsBefore = ThreadsOf(GetCurrentProcessId());
    // Refused before any mixing thread starts, so the count of new threads of this program stays
    // zero.
    EXPECT_FALSE(PlayModule(AboutSong, AboutSongLength, Looping::Forever));
    EXPECT_EQ(ThreadsOfThisProgram(NewThreads(threadsBefore, ThreadsOf(GetCurrentProcessId()))).size(), 0u);
    StopModule();
    // The wait gives any write already under way time to reach the capture before its size is
    // read.
    Sleep(300);
    EXPECT_LE(CaptureBytes(), 0) << "sound reached the device";
}

TEST_F(OnPentium3, VellumarTypesItsCreditsInSilence) {
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show its window";
    AboutWindowProbe about(app);
    ASSERT_TRUE(about.Open());
    // The label must show at least four caption changes while the capture stays empty.
    const CaptionLog log = about.Record(4, 10000);
    EXPECT_GE(log.changes.size(), 4u) << "the label stopped typing";
    ASSERT_TRUE(about.Close());
    // Closing the About window must not end the program; WM_CLOSE to its main window does, and
    // WaitForExit must return 0.
    EXPECT_TRUE(app.Running());
    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(15000), 0u);
    EXPECT_LE(CaptureBytes(), 0) << "sound reached the device";
}

}  // namespace

// Runs with no sound device: ALSA finds no default card in the session's HOME.

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <climits>

#include "platform/ModulePlayer_win.h"
#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/TinyXm.h"

namespace {

// Fixture for a session with no wave output device, where each test starts from a player that has
// already been called once.
class PlayerWithoutDevice : public testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails where a device exists, because every test below expects
        // PlayModule to return false.
        if (waveOutGetNumDevs() != 0) GTEST_SKIP() << "this session has a wave output device";
        // A play is made before any test reads its thread, window or handle counts, so anything a
        // first call sets up only once is already in those baselines.
        RepeatUntilThreadsSettle(
            [this] { PlayModule(song.data(), static_cast<int32_t>(song.size()), Looping::Forever); }, 5);
    }

    std::vector<uint8_t> song = TinyXmSong();
};

TEST_F(PlayerWithoutDevice, PlayModuleFailsQuietlyAndHoldsNothing) {
    // Both looping modes must fail the same way; each message names the mode that failed.
    for (Looping looping : {Looping::Forever, Looping::Once}) {
        std::set<DWORD> threadsBefore = ThreadsOf(GetCurrentProcessId());
        int32_t windowsBefore = VisibleWindowsOf(GetCurrentProcessId());
        EXPECT_FALSE(PlayModule(song.data(), static_cast<int32_t>(song.size()), looping))
            << (looping == Looping::Forever ? "looping" : "once");
        // Counts the threads of this program made since the call began; none may remain once
        // PlayModule has returned false.
        EXPECT_EQ(ThreadsOfThisProgram(NewThreads(threadsBefore, ThreadsOf(GetCurrentProcessId()))).size(), 0u)
            << "the player's thread outlived the failure";
        EXPECT_EQ(VisibleWindowsOf(GetCurrentProcessId()), windowsBefore) << "the failure showed a window";
        StopModule();  // nothing plays: nothing to do
    }
}

// Twenty failing calls in a row must end with the process's handle count where it began.
TEST_F(PlayerWithoutDevice, RepeatedFailuresLeakNoHandles) {
    DWORD handlesBefore = HandlesOf(GetCurrentProcessId());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(PlayModule(song.data(), static_cast<int32_t>(song.size()), Looping::Forever));
    EXPECT_EQ(HandlesOf(GetCurrentProcessId()), handlesBefore);
}

struct LengthCase {
    int32_t length;
    const char* what;
};
// INT_MIN has no positive counterpart in int32_t, so negating it or subtracting from it would
// overflow.
const LengthCase kNonPositiveLengths[] = {
    {0, "zero"},
    {-1, "minus one"},
    {INT_MIN, "the most negative length"},
};

TEST_F(PlayerWithoutDevice, NonPositiveLengthIsRefused) {
    for (const auto& c : kNonPositiveLengths) {
        EXPECT_FALSE(PlayModule(song.data(), c.length, Looping::Forever)) << c.what;
        // The same lengths are also refused with a null image, so the refusal cannot depend on the
        // data being there.
        EXPECT_FALSE(PlayModule(nullptr, c.length, Looping::Forever)) << c.what << ", no image";
    }
}

}  // namespace

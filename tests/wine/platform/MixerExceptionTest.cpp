// An exception on the mixing thread stops the song and nothing else: the
// About window goes on typing its credits. Through a link seam: this
// program's xm::Renderer stands in for the engine's and, after a few buffers
// of a constant level, runs out of memory: std::bad_alloc from an allocation,
// and every allocation after it on the mixing thread fails too, so the
// thread's way out must allocate nothing.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "about/AboutWindow_win.h"
#include "app/framework/Framework_win.h"
#include "tests/wine/support/Allocations.h"
#include "tests/wine/support/PcmCapture.h"
#include "tests/wine/support/ProcessProbe.h"
#include "xm/Renderer.h"

namespace {
constexpr int32_t kBuffersBeforeThrow = 6;
constexpr int16_t kLevel = 1000;
}  // namespace

namespace xm {

struct Renderer::State {
    int32_t buffers = 0;
};

Renderer::Renderer(const Song&, const RenderSettings&) : state_(std::make_unique<State>()) {}
Renderer::~Renderer() = default;

int32_t Renderer::Render(int16_t* out, int32_t frames) {
    if (++state_->buffers > kBuffersBeforeThrow) {
        FailAllocationsOnThisThread();
        ::operator delete(::operator new(64));
        throw std::bad_alloc();
    }
    std::fill(out, out + 2 * frames, kLevel);
    return frames;
}

bool Renderer::Ended() const { return false; }

}  // namespace xm

namespace {

int32_t FramesWithSound(const Pcm& pcm) {
    int32_t frames = 0;
    for (int32_t i = 0; i < Frames(pcm); ++i) frames += (pcm[2 * i] != 0 || pcm[2 * i + 1] != 0);
    return frames;
}

std::string Caption(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// Runs the window's messages for a while; the captions the label showed.
std::set<std::string> PumpAndWatch(HWND label, DWORD milliseconds) {
    std::set<std::string> captions;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        captions.insert(Caption(label));
        Sleep(5);
    }
    return captions;
}

TEST(MixerException, StopsTheSongWhileTheAboutWindowGoesOn) {
    ASSERT_FALSE(CapturePath().empty()) << "this test needs its capture HOME";
    ASSERT_GT(waveOutGetNumDevs(), 0u) << "the capture HOME gives a wave output device";
    StartFramework();
    const std::set<DWORD> threadsBefore = ThreadsOf(GetCurrentProcessId());
    Window* about = CreateFromLayout(AboutWindowLayout());
    ASSERT_NE(about, nullptr);
    HWND label = about->Control("标签");

    PumpAndWatch(label, 1500);  // the thrown buffer comes after a quarter of a second
    const int32_t sound = FramesWithSound(ReadCapture());
    EXPECT_GT(sound, 0) << "the buffers before the exception were not played";
    EXPECT_LE(sound, kBuffersBeforeThrow * 2048) << "sound after the exception";
    EXPECT_TRUE(ThreadsOfThisProgram(NewThreads(threadsBefore, ThreadsOf(GetCurrentProcessId()))).empty())
        << "the mixing thread did not end";

    const std::set<std::string> captions = PumpAndWatch(label, 1000);
    EXPECT_GT(captions.size(), 3u) << "the credits stopped typing";
    EXPECT_EQ(FramesWithSound(ReadCapture()), sound) << "the song went on";
    EXPECT_TRUE(IsWindow(about->Handle()));
    DestroyWindow(about->Handle());  // its closing handler cleans up after the ended thread
}

}  // namespace

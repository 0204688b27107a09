// An exception that leaves a handler ends the program through the fatal
// path, whichever boundary into Windows it reaches, and also when memory has
// run out and the path itself can allocate nothing. Each case runs in a
// child of this test, on a window of the test's own layout, entered through
// the program's own WinMain (app/Main_win.cpp), which calls this test's
// StartProgram.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "app/base/ExitRoutine.h"
#include "app/framework/Framework_win.h"
#include "app/StartProgram_win.h"
#include "tests/wine/support/Allocations.h"
#include "tests/wine/support/ChildProcess.h"
#include "tests/wine/support/ProcessProbe.h"

namespace {

const char kChild[] = "--throw-from";
const char kOutOfMemory[] = "--out-of-memory";
const char kMarker[] = "handler-exit-routine-ran.txt";
const char kWindowName[] = "ThrowingWindow";
// The first control's name, longer than std::string keeps without
// allocating: looking any control up by name, as moving the focus does,
// then allocates.
const char kRunOutOfMemory[] = "耗尽内存，名字比短串缓冲长";

std::string Provoke;       // the child's case: which handler is made to run
bool OutOfMemory = false;  // and whether memory has run out when it throws

// Throws std::bad_alloc; out of memory, from a failed allocation, with
// every allocation after it failing too.
void Throw(Window&) {
    if (OutOfMemory) {
        FailAllocationsOnThisThread();
        ::operator delete(::operator new(64));
    }
    throw std::bad_alloc();
}
void ThrowOnScroll(Window& window, int) { Throw(window); }

void ProvokeHandler(Window& window) {
    HWND hwnd = window.Handle();
    HWND button = window.Control("按钮");
    if (Provoke == "click") {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    } else if (Provoke == "menu") {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(1, 0), 0);  // the first item
    } else if (Provoke == "scroll") {
        PostMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(window.Control("滑块")));
    } else if (Provoke == "right-button") {
        PostMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    } else if (Provoke == "tick") {
        // Ticks keep coming while the error box waits: they must not raise more.
        SetTimerPeriod(window.Control("时钟"), 10);
    } else if (Provoke == "created") {
        Throw(window);
    } else if (Provoke == "key") {
        // No handler runs for the key: memory runs out just before it.
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window.Control(kRunOutOfMemory)));
        PostMessageA(hwnd, WM_KEYDOWN, VK_TAB, 0);
    }
}

void RunOutOfMemory(Window&) { FailAllocationsOnThisThread(); }

const WindowLayout& ThrowingLayout() {
    static const WindowLayout layout = {
        .name = kWindowName,
        .caption = "Throwing",
        .width = 300,
        .height = 200,
        .style = WS_OVERLAPPEDWINDOW,
        .keyboardNavigation = true,
        .controls =
            {
                {.name = kRunOutOfMemory, .kind = ControlKind::PushButton, .clicked = RunOutOfMemory},
                {.name = "按钮",
                 .kind = ControlKind::PushButton,
                 .x = 8,
                 .y = 8,
                 .width = 80,
                 .height = 24,
                 .caption = "x",
                 .clicked = Throw,
                 .rightButtonDown = Throw},
                {.name = "滑块",
                 .kind = ControlKind::TrackBar,
                 .x = 8,
                 .y = 40,
                 .width = 200,
                 .height = 24,
                 .rangeMin = 1,
                 .rangeMax = 255,
                 .scrolled = ThrowOnScroll},
                {.name = "时钟", .kind = ControlKind::Timer, .tick = Throw},
            },
        .tabOrder = {"按钮", "滑块"},
        .popupMenu = {{"项", Throw}},
        .created = ProvokeHandler,
    };
    return layout;
}

void WriteMarker() {
    HANDLE file = CreateFileA(kMarker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
}

}  // namespace

// The child's program, as WinMain calls it.
int32_t StartProgram() {
    StartFramework();
    RegisterExitRoutine(WriteMarker);
    if (!CreateFromLayout(ThrowingLayout())) return 2;
    RunMessageLoop();
    return 0;  // the handler's exception was lost
}

namespace {

struct BoundaryCase {
    const char* provoke;
    const char* boundary;  // as the error box names it
    bool outOfMemoryOnly;  // where no handler runs, only an allocation can throw
    const char* what;
};
const BoundaryCase kBoundaries[] = {
    {"click", kWindowName, false, "a button's clicked handler, in the window procedure"},
    {"menu", kWindowName, false, "a pop-up menu item's handler, in the window procedure"},
    {"scroll", kWindowName, false, "a track bar's handler, in the window procedure"},
    {"right-button", kWindowName, false, "the right-button handler, in the message loop"},
    {"tick", kWindowName, false, "a timer's handler, in the timer control's procedure"},
    {"created", "StartProgram", false, "the created handler, outside any window procedure: in WinMain"},
    {"key", "the message loop", true, "Tab, handled in the message loop"},
};

TEST(HandlerException, EndsTheProgramAfterOneErrorBoxWithMinusOne) {
    for (bool outOfMemory : {false, true}) {
        for (const auto& c : kBoundaries) {
            if (c.outOfMemoryOnly && !outOfMemory) continue;
            const std::string what = std::string(c.what) + (outOfMemory ? ", out of memory" : "");
            DeleteFileA(kMarker);
            std::string arguments = std::string(kChild) + " " + c.provoke;
            if (outOfMemory) arguments += std::string(" ") + kOutOfMemory;
            ChildProcess child(arguments);
            ASSERT_TRUE(child.Started());
            const HWND box = WaitForErrorBox(child.Id());
            EXPECT_NE(box, nullptr) << what << ": no error box";
            if (box) {
                EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << what;
                EXPECT_TRUE(BoxSays(box, std::string(c.boundary) + ": std::bad_alloc")) << what;
                Sleep(500);  // time for ten-millisecond ticks to pile up behind the box
                // The window itself is hidden: the box is all the child shows.
                EXPECT_EQ(VisibleWindowsOf(child.Id()), 1) << what;
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            EXPECT_EQ(child.WaitForExit(10000), static_cast<DWORD>(-1)) << what;
            EXPECT_EQ(GetFileAttributesA(kMarker), INVALID_FILE_ATTRIBUTES) << what << ": the exit routine ran";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kChild) == 0) {
        Provoke = argv[2];
        OutOfMemory = argc == 4 && std::strcmp(argv[3], kOutOfMemory) == 0;
        return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

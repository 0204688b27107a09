// A window closed from outside while one of its handlers waits in a nested
// loop: the handler finds it gone, never freed under it, and a window
// closes after the modal window opened over it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/Framework_win.h"

namespace {

// What the handler saw of its window once its nested loop had returned.
struct AfterTheLoop {
    bool ran = false;
    HWND handle = nullptr;
    HWND control = nullptr;
};
AfterTheLoop Seen;

// A nested loop like a message box's: dispatches until the window is gone
// or a second has passed.
void WaitInNestedLoop(HWND hwnd) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (IsWindow(hwnd) && GetTickCount() - start < 1000) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        } else {
            Sleep(1);
        }
    }
}

void ClosedWhileWaiting(Window& window) {
    PostMessageA(window.Handle(), WM_CLOSE, 0, 0);  // as another program may
    WaitInNestedLoop(window.Handle());
    Seen = {true, window.Handle(), window.Control("按钮")};
}

// A visible window of one button, whose click runs the handler given.
WindowLayout OneButtonLayout(const char* name, WindowHandler clicked, WindowHandler destroying) {
    return {
        .name = name,
        .caption = name,
        .width = 200,
        .height = 100,
        .style = WS_CAPTION | WS_SYSMENU,
        .visibleAtCreation = true,
        .controls =
            {{.name = "按钮", .x = 8, .y = 8, .width = 80, .height = 24, .caption = "按钮", .clicked = clicked}},
        .destroying = destroying,
    };
}

const WindowLayout& WaitingLayout() {
    static const WindowLayout layout = OneButtonLayout("WaitingWindow", ClosedWhileWaiting, nullptr);
    return layout;
}

TEST(WindowLifetime, HandlerFindsItsWindowGoneAfterANestedLoop) {
    StartFramework();
    Window* window = CreateFromLayout(WaitingLayout());
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->Handle();
    Seen = {};
    SendMessageA(window->Control("按钮"), BM_CLICK, 0, 0);
    ASSERT_TRUE(Seen.ran);
    EXPECT_FALSE(IsWindow(hwnd)) << "WM_CLOSE closed it during the loop";
    EXPECT_EQ(Seen.handle, nullptr) << "the window reports no handle once gone";
    EXPECT_EQ(Seen.control, nullptr) << "nor any control";
    EXPECT_EQ(OpenWindow(WaitingLayout()), nullptr);
}

// Closing the window under a modal one closes the modal one first.
std::vector<std::string> Destroyed;
void RecordDestroyed(Window& window) { Destroyed.push_back(window.Layout().name); }

const WindowLayout& ModalLayout() {
    static const WindowLayout layout = {
        .name = "ModalWindow",
        .caption = "Modal",
        .width = 150,
        .height = 80,
        .style = WS_CAPTION | WS_SYSMENU,
        .visibleAtCreation = true,
        .destroying = RecordDestroyed,
    };
    return layout;
}

void OpenModalAndCloseItsOwner(Window& window) {
    PostMessageA(window.Handle(), WM_CLOSE, 0, 0);
    OpenModal(ModalLayout());
    Seen = {true, window.Handle(), window.Control("按钮")};
}

const WindowLayout& OwnerLayout() {
    static const WindowLayout layout = OneButtonLayout("OwnerWindow", OpenModalAndCloseItsOwner, RecordDestroyed);
    return layout;
}

TEST(WindowLifetime, ClosingAWindowClosesTheModalWindowOverItFirst) {
    StartFramework();
    Window* owner = CreateFromLayout(OwnerLayout());
    ASSERT_NE(owner, nullptr);
    Seen = {};
    Destroyed.clear();
    SendMessageA(owner->Control("按钮"), BM_CLICK, 0, 0);
    ASSERT_TRUE(Seen.ran) << "the modal loop ended";
    EXPECT_EQ(Destroyed, (std::vector<std::string>{"ModalWindow", "OwnerWindow"}));
    EXPECT_EQ(Seen.handle, nullptr);
    EXPECT_EQ(OpenWindow(ModalLayout()), nullptr);
    EXPECT_EQ(OpenWindow(OwnerLayout()), nullptr);
}

}  // namespace

// Both windows at the display scale this run of the test is meant for
// (VELLUMAR_DPI; Wine takes it from the prefix's registry, see
// tests/wine/at-dpi.sh): vellumar.exe read from outside, and the windows
// made once more in the test's own process, where their fonts can be read.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "about/AboutWindow_win.h"
#include "app/MainWindow_win.h"
#include "tests/wine/app/LayoutAtDpi.h"
#include "tests/wine/support/VellumarProcess.h"

namespace {

int RunDpi() {
    const char* named = std::getenv("VELLUMAR_DPI");
    return named ? std::atoi(named) : 96;
}

int Scaled(int figure) { return MulDiv(figure, RunDpi(), 96); }

// The window's child of the figure's class, and with its caption when it has one.
HWND ChildOf(HWND window, const ControlFigure& figure) {
    for (HWND child : ChildrenOf(window)) {
        if (ClassNameOf(child) != figure.windowClass) continue;
        if (*figure.caption && OwnTextOf(child) != figure.caption) continue;
        return child;
    }
    return nullptr;
}

// The outer rectangle: the layout's outer size at the DPI, centred on the
// screen; MainWindow's height is then set by its client height.
void ExpectCentredOuter(HWND window, int width, int height, bool checkHeight) {
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, Scaled(width)) << Describe(outer);
    if (checkHeight) {
        EXPECT_EQ(outer.bottom - outer.top, Scaled(height)) << Describe(outer);
    }
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - Scaled(width)) / 2) << Describe(outer);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - Scaled(height)) / 2) << Describe(outer);
}

void ExpectControlsNear(HWND window, const std::vector<ControlFigure>& figures) {
    for (const ControlFigure& figure : figures) {
        HWND control = ChildOf(window, figure);
        ASSERT_NE(control, nullptr) << figure.name;
        const RECT place = ChildPlace(window, control), expected = ScaledPlace(figure, RunDpi());
        EXPECT_TRUE(Near(place, expected, 1))
            << figure.name << " at " << Describe(place) << ", expected " << Describe(expected);
        std::printf("%s at %d DPI: %s, expected %s\n", figure.name, RunDpi(), Describe(place).c_str(),
                    Describe(expected).c_str());
    }
}

class DisplayScale : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LogPixelsY(), RunDpi()) << "Wine does not run at the DPI this test is meant for";
    }
};

TEST_F(DisplayScale, VellumarWindowsTakeTheScale) {
    VellumarProcess app;
    ASSERT_TRUE(app.Start()) << "vellumar.exe did not show MainWindow";
    HWND main = app.MainWindow();
    ExpectCentredOuter(main, 382, 272, false);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.bottom, Scaled(247)) << "MainWindow's client height";
    ExpectControlsNear(main, kMainWindowFigures);
    EXPECT_TRUE(SaveScreenshot(main, "main-window-" + std::to_string(RunDpi())));

    HWND button = ChildOf(main, kMainWindowFigures[0]);
    ASSERT_NE(button, nullptr);
    PostMessageA(button, BM_CLICK, 0, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = TopLevelOf(app.ProcessId(), "关于程序", "VellumarWindow")); }));
    ExpectCentredOuter(about, 349, 103, true);
    ExpectControlsNear(about, kAboutWindowFigures);
    HWND label = ChildOf(about, kAboutWindowFigures[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return OwnTextOf(label).size() >= 24; })) << "the label types";
    EXPECT_TRUE(SaveScreenshot(about, "about-window-" + std::to_string(RunDpi())));
    PostMessageA(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

TEST_F(DisplayScale, WindowsMadeHereHaveTheirFontAndFit) {
    StartFramework();
    for (const WindowLayout* layout : {&MainWindowLayout(), &AboutWindowLayout()}) {
        Window* window = CreateFromLayout(*layout);
        ASSERT_NE(window, nullptr) << layout->name;
        EXPECT_EQ(window->Dpi(), RunDpi()) << layout->name;
        ExpectLaidOutAt(*window, RunDpi());
        DestroyWindow(window->Handle());
    }
}

}  // namespace

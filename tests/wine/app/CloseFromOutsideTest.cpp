// Vellumar closed by another program (a WM_CLOSE posted to MainWindow, as
// taskkill without /f or a task manager's "End task" sends) while a handler
// waits in a nested loop: the help box, the pop-up menu, the About window
// with its song. Each time the program ends cleanly, with exit code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/wine/support/AboutWindowProbe.h"
#include "tests/wine/support/PcmCapture.h"
#include "tests/wine/support/RemoteList.h"

namespace {

bool OpenHelpBox(VellumarProcess& app) {
    PostMessageA(ControlsOf(app).refresh, BM_CLICK, 0, 0);  // settles the list first
    HWND help = app.ControlAt("Button", 148, 216);
    PostMessageA(help, BM_CLICK, 0, 0);
    return WaitUntil([&] { return TopLevelOf(app.ProcessId(), "帮助", "#32770") != nullptr; });
}

bool OpenMenu(VellumarProcess& app) {
    app.Activate();
    RECT list;
    GetWindowRect(ControlsOf(app).list, &list);
    ClickAt(list.left + 100, list.top + 150, true);
    return WaitUntil([] { return !ShownMenus().empty(); });
}

// The device starts the file afresh when it opens: sound is whatever
// reaches the file once it has been deleted.
bool OpenAboutWithItsSong(VellumarProcess& app) {
    AboutWindowProbe about{app};
    DeleteFileA(CapturePath().c_str());
    return about.Open() && WaitUntil([&] { return CaptureBytes() > 0; }, 10000);
}

TEST(CloseFromOutside, DuringEachNestedLoopTheProgramEndsCleanly) {
    const struct {
        std::function<bool(VellumarProcess&)> open;
        const char* what;
    } cases[] = {
        {OpenHelpBox, "the help box"},
        {OpenMenu, "the pop-up menu"},
        {OpenAboutWithItsSong, "the About window with its song"},
    };
    for (const auto& c : cases) {
        VellumarProcess app;
        ASSERT_TRUE(app.Start()) << c.what;
        ASSERT_TRUE(c.open(app)) << c.what << " did not open";
        PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(app.WaitForExit(10000), 0u) << "closed during " << c.what;
        const int64_t sound = CaptureBytes();
        Sleep(300);
        EXPECT_EQ(CaptureBytes(), sound) << "the song plays on after " << c.what;
    }
}

}  // namespace

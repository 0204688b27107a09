// vellumar.exe run from a folder where DLLs named as system ones have been
// planted, as a downloads folder may hold them: none of them may run in it.
// Wine takes a DLL from the program's folder only for names set native
// first, which is how Windows treats every DLL that is not one of its known
// DLLs; the test sets that for the DLLs the program loads itself.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "tests/wine/support/AboutWindowProbe.h"
#include "tests/wine/support/PcmCapture.h"
#include "tests/wine/support/RemoteList.h"

namespace {

const char* const kPlanted[] = {"winmm.dll", "dwmapi.dll"};

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

std::string MarkersFolder() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return FolderOf(self) + "\\markers";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Mark(const std::string& dll) { return dll + ".ran"; }

class PlantedDlls : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        root = std::string(temp) + "vellumar-planted-" + std::to_string(GetCurrentProcessId());
        folder = root + "\\downloads";
        elsewhere = root + "\\elsewhere";
        for (const std::string& made : {root, folder, elsewhere}) CreateDirectoryA(made.c_str(), nullptr);
        exe = folder + "\\vellumar.exe";
        ASSERT_TRUE(CopyFileA(VELLUMAR_EXE, exe.c_str(), FALSE)) << exe;
        for (const char* name : kPlanted) {
            const std::string planted = folder + "\\" + name;
            ASSERT_TRUE(CopyFileA((MarkersFolder() + "\\" + name).c_str(), planted.c_str(), FALSE)) << planted;
            DeleteFileA(Mark(planted).c_str());
        }
        // Set for the test by CTest, and so for the programs it starts.
        ASSERT_NE(GetEnvironmentVariableA("WINEDLLOVERRIDES", nullptr, 0), 0u) << "run through ctest";
    }
    void TearDown() override {
        for (const char* name : kPlanted) {
            DeleteFileA((folder + "\\" + name).c_str());
            DeleteFileA(Mark(folder + "\\" + name).c_str());
        }
        DeleteFileA(exe.c_str());
        for (const std::string& made : {elsewhere, folder, root}) RemoveDirectoryA(made.c_str());
    }

    std::vector<std::string> MarksLeft() const {
        std::vector<std::string> ran;
        for (const char* name : kPlanted) {
            if (Exists(Mark(folder + "\\" + name))) ran.push_back(name);
        }
        return ran;
    }

    std::string root, folder, elsewhere, exe;
};

// The list, the slider, a preset, the About window with its song, then
// closing: everything that loads a DLL.
void DriveWholeSession(VellumarProcess& app, const char* what) {
    const MainWindowControls controls = ControlsOf(app);
    ASSERT_TRUE(controls.list && controls.slider && controls.refresh) << what;
    ASSERT_TRUE(ClickRefreshAndWait(controls)) << what;
    const int entry = RemoteEntryOf(controls.list, HandleOfWindow(app.MainWindow()));
    ASSERT_GE(entry, 0) << what << ": MainWindow is not listed";
    SendMessageA(controls.list, LB_SETCURSEL, entry, 0);
    PostMessageA(controls.slider, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageA(controls.slider, WM_KEYUP, VK_RIGHT, 0xC0000001);
    BYTE alpha = 0;
    EXPECT_TRUE(WaitAnswering([&] {
        return GetLayeredWindowAttributes(app.MainWindow(), nullptr, &alpha, nullptr) && alpha == 253;
    })) << what
        << ": the slider";
    ChooseFromMenu(app, controls.list, 1);
    EXPECT_TRUE(WaitAnswering([&] {
        return GetLayeredWindowAttributes(app.MainWindow(), nullptr, &alpha, nullptr) && alpha == 122;
    })) << what
        << ": 半透明";
    DeleteFileA(CapturePath().c_str());  // the device starts it afresh
    AboutWindowProbe about{app};
    ASSERT_TRUE(about.Open()) << what;
    EXPECT_TRUE(WaitUntil([&] { return CaptureBytes() > 0; }, 10000)) << what << ": the song did not play";
    EXPECT_TRUE(about.Close()) << what;
    PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.WaitForExit(10000), 0u) << what;
}

TEST_F(PlantedDlls, NoneRunsWhereverTheProgramStartsFrom) {
    const struct {
        const std::string& currentFolder;
        const char* what;
    } runs[] = {
        {folder, "started in its own folder"},
        {elsewhere, "started in another folder"},
    };
    for (const auto& run : runs) {
        VellumarProcess app;
        ASSERT_TRUE(app.StartCopy(exe, run.currentFolder)) << run.what;
        // The lowest window is never listed; MainWindow stands above it.
        TestWindow lowest{"最底下的窗口"};
        SetWindowPos(lowest.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages();
        DriveWholeSession(app, run.what);
        EXPECT_EQ(MarksLeft(), std::vector<std::string>{}) << run.what << ": planted DLLs ran in Vellumar";
    }
}

// The marker itself: loaded under a name Wine has no DLL of, it leaves its mark.
TEST_F(PlantedDlls, MarkerLeavesItsMarkWhenLoaded) {
    const std::string marker = folder + "\\marker.dll";
    ASSERT_TRUE(CopyFileA((MarkersFolder() + "\\winmm.dll").c_str(), marker.c_str(), FALSE));
    HMODULE loaded = LoadLibraryA(marker.c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    EXPECT_TRUE(Exists(Mark(marker)));
    DeleteFileA(marker.c_str());
    DeleteFileA(Mark(marker).c_str());
}

}  // namespace

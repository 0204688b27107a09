#pragma once
// Reading and driving MainWindow's list from the test process.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/wine/support/VellumarProcess.h"
#include "tests/wine/support/TestWindows.h"

// Polls while answering the messages Vellumar sends to the test's own
// windows (titles, style changes), so it never waits on us.
bool WaitAnswering(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// The text of another process's list entry, read as UTF-16: an ANSI read
// across processes comes back unconverted.
std::wstring RemoteEntryText(HWND listBox, int position);
// Entries of another process's list box, their texts turned into CP936.
std::vector<ListEntry> RemoteListEntries(HWND listBox);
// Position of the entry whose item value is the handle, or -1.
int RemoteEntryOf(HWND listBox, int32_t handle);

struct MainWindowControls {
    HWND list, slider, refresh;
};
MainWindowControls ControlsOf(const VellumarProcess& app);

// Waits until MainWindow's thread has handled every message posted to it so
// far (running meanwhile first); false when that takes longer than the time given.
bool PostedMessagesHandled(const MainWindowControls& controls, DWORD milliseconds,
                           const std::function<void()>& meanwhile = {});
// Clicks "刷新列表", runs meanwhile while the refill may still run, and
// waits until the refill is over (at most two minutes: a refresh of
// hundreds of windows on a slow, busy machine); false when it did not end.
bool ClickRefreshAndWait(const MainWindowControls& controls, const std::function<void()>& meanwhile = {});

// The pop-up menus shown now, of any process.
std::vector<HWND> ShownMenus();
// Right-clicks near the bottom of the list, then chooses the menu's item
// (1 for the first) with the arrow keys and Enter.
void ChooseFromMenu(const VellumarProcess& app, HWND list, int item);

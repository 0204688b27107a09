/*
 * Runs a test body on a fresh thread attached to a newly created desktop, then closes that
 * desktop.
 */
#include "tests/wine/support/OwnDesktop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

void RunOnDesktopOfItsOwn(const std::function<void()>& body) {
    static int desktops = 0;
    // The counter keeps names apart within one process: the second call in process 1234 makes
    // vellumar-alone-1234-2.
    const std::string name =
        "vellumar-alone-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++desktops);
    // A thread that has made windows cannot change desktops: a new one can.
    std::thread alone([&] {
        HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        // ASSERT_NE returns only from the lambda, so the thread still ends and join returns.
        ASSERT_NE(desktop, nullptr) << "desktop " << name;
        if (SetThreadDesktop(desktop)) {
            body();
        } else {
            ADD_FAILURE() << "SetThreadDesktop failed: " << GetLastError();
        }
        CloseDesktop(desktop);
    });
    alone.join();
}

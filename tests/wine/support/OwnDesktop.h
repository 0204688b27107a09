#pragma once
// A desktop that holds only what a test puts there.

#include <functional>

// Runs body on a thread of its own, on a new desktop that nothing else
// uses: its windows, and those of programs it starts (VellumarProcess starts
// them on the caller's desktop), are all that desktop holds, so a test can
// write out whole what a listing of it must be.
void RunOnDesktopOfItsOwn(const std::function<void()>& body);

/*
 * Keeps a single exit routine; running clears it before the call, so it cannot run twice.
 */
#include "app/base/ExitRoutine.h"

namespace {
ExitRoutine Registered = nullptr;
}

void RegisterExitRoutine(ExitRoutine routine) { Registered = routine; }

void RunExitRoutine() {
    ExitRoutine routine = Registered;
    Registered = nullptr;
    if (routine) routine();
}

void DropExitRoutine() noexcept { Registered = nullptr; }

#pragma once
// Where the program's code is called from code that cannot unwind C++
// frames (user32 calling a window procedure, the message loop, the process
// entry): no exception may go further.

#include "app/base/Fatal.h"

// Runs body and returns what it returns. An exception that leaves body ends
// the program through the fatal path, named with the boundary.
template <typename Body>
auto RunAtBoundary(const char* boundary, Body body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        FatalErrorFromException(boundary);
    }
}

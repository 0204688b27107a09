#pragma once
// The one way a fatal error ends the program: on Windows an error box with
// no owner, then exit code -1, skipping the exit routine; on the host a
// line on stderr and the same exit code, so tests can see it raised.

#include <string>

// Takes the plain string type so that Text, which raises it, can sit above.
[[noreturn]] void FatalError(const std::string& message);

// FatalError for the exception being handled, named with the boundary it
// reached ("MainWindow: std::bad_alloc"). Only from inside a catch block.
[[noreturn]] void FatalErrorFromException(const std::string& boundary);

// True once FatalError has begun. The error box runs a message loop of its
// own; the boundaries run no more handlers then, so no second box follows.
bool FatalErrorBegun();

// The platform's half, Fatal_win.cpp or Fatal_host.cpp: shows the message
// and ends the process with exit code -1.
[[noreturn]] void ShowFatalMessageAndExit(const std::string& message);

#pragma once
// The one way a fatal error ends the program: on Windows an error box with
// no owner, then exit code -1, skipping the exit routine; on the host a
// line on stderr and the same exit code, so tests can see it raised.

#include <string>

// Takes the plain string type so that Text, which raises it, can sit above.
[[noreturn]] void FatalError(const std::string& message);

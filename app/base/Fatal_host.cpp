#include <cstdio>
#include <cstdlib>

#include "app/base/Fatal.h"

// Writes the message to stderr, then _Exit ends without running atexit handlers.
void ShowFatalMessageAndExit(const char* message) noexcept {
    std::fprintf(stderr, "fatal: %s\n", message);
    std::_Exit(-1);
}

#include <cstdio>
#include <cstdlib>

#include "app/base/Fatal.h"

void ShowFatalMessageAndExit(const std::string& message) {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::_Exit(-1);
}

#include <cstdio>
#include <cstdlib>

#include "app/base/ExitRoutine.h"
#include "app/base/Fatal.h"

void FatalError(const std::string& message) {
    DropExitRoutine();
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::_Exit(-1);
}

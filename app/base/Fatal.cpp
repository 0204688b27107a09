#include "app/base/Fatal.h"

#include <exception>

#include "app/base/ExitRoutine.h"

namespace {
bool Begun = false;
}

void FatalError(const std::string& message) {
    Begun = true;
    DropExitRoutine();
    ShowFatalMessageAndExit(message);
}

void FatalErrorFromException(const std::string& boundary) {
    try {
        throw;
    } catch (const std::exception& e) {
        FatalError(boundary + ": " + e.what());
    } catch (...) {
        FatalError(boundary + ": an exception of unknown type");
    }
}

bool FatalErrorBegun() { return Begun; }

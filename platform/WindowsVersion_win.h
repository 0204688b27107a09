#pragma once
// The running Windows version, as GetVersionExA reports it.

#include <windows.h>

// GetVersionExA into a zeroed extended record, then once more with the
// size of the basic record; false when both fail.
bool ReadVersion(OSVERSIONINFOEXA& version);

#pragma once
// This program's operator new, which can be made to fail as it does when
// memory has run out.

// From now on every C++ allocation on the calling thread throws
// std::bad_alloc; other threads allocate as before.
void FailAllocationsOnThisThread();
